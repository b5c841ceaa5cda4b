#include "VQComponents/vqcom/flexdata/flex_image.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "VQComponents/vqcom/vqcore/debug.h"
#include "platform/ascii.h"

namespace jxhist {
namespace {

// The high byte of a type code tells how its data is sized.
constexpr std::array<std::size_t, 7> kScalarSizes{0, 1, 2, 4, 8, 16, 32};
constexpr unsigned kByteStrings = 0x09;
constexpr unsigned kWideStrings = 0x0A;
constexpr unsigned kQuadStrings = 0x0B;

constexpr unsigned SizeClassOf(FlexType code) { return static_cast<unsigned>(code) >> 8; }

// The empty nested type is that of a 16-bit integer, and the empty nested value is such a zero.
constexpr std::size_t kEmptyNestedTypeSize = sizeof(FlexLength) + sizeof(FlexType);
constexpr std::size_t kEmptyNestedValueSize = kEmptyNestedTypeSize + sizeof(std::int16_t);

void SkipImage(ByteReader& reader) { reader.Skip(reader.Peek<FlexLength>()); }

bool IsPrefixEntry(ByteSpan entry) {
  return FlexClassOf(FlexCodeOf(entry)) != FlexEntryClass::kType;
}

template <typename Predicate>
ByteSpan FindPrefixEntryIf(ByteSpan descriptor, Predicate matches) {
  for (ByteSpan entry = descriptor; IsPrefixEntry(entry); entry = FlexNextEntry(entry)) {
    if (matches(entry)) return entry;
  }
  return {};
}

bool HasName(ByteSpan image, std::string_view name) {
  const ByteSpan entry = FlexFindPrefixEntry(FlexDescriptorOf(image), FlexPrefixKind::kName);
  ByteReader reader(FlexTypeCodeOfImage(FlexPayloadOf(entry)));
  if (reader.Read<FlexType>() != FlexType::kString) return false;
  const ByteSpan stored = reader.ReadBytes(reader.Read<std::uint32_t>());
  return std::ranges::equal(stored, name, {}, LowerAscii, LowerAscii);
}

}  // namespace

ByteSpan FlexAfter(ByteSpan bytes, std::size_t count) {
  return bytes.subspan(std::min(count, bytes.size()));
}

std::size_t FlexUnitSize(FlexType code) {
  if (code == FlexType::kNestedValue || code == FlexType::kNestedType) return 0;
  switch (SizeClassOf(code)) {
    case kByteStrings:
      return sizeof(char);
    case kWideStrings:
      return sizeof(char16_t);
    case kQuadStrings:
      return sizeof(char32_t);
    default:
      return 0;
  }
}

std::size_t FlexElementSize(FlexType code, bool* variable) {
  if (variable != nullptr) *variable = !FlexIsScalar(code);
  if (FlexIsScalar(code)) return kScalarSizes[SizeClassOf(code)];
  if (FlexUnitSize(code) != 0) return sizeof(std::uint32_t);
  if (code == FlexType::kNestedValue) return kEmptyNestedValueSize;
  if (code == FlexType::kNestedType) return kEmptyNestedTypeSize;
  if (code == FlexType::kArray || code == FlexType::kCluster) {
    VQDebugPrint("Why are you asking for size of cluster or array\n");
  }
  return 0;
}

void FlexCopyElements(void* destination, const void* source, std::size_t count, FlexType type) {
  const std::size_t size = count * FlexElementSize(type);
  if (size != 0) std::memcpy(destination, source, size);
}

std::uint64_t FlexReadElementCount(ByteReader& sizes, std::int32_t dimensions) {
  constexpr std::uint64_t kTooMany = kFlexMaxElements + 1;
  std::uint64_t count = 1;
  for (std::int32_t i = 0; i < dimensions; ++i) {
    count = std::min(count * sizes.Read<std::uint32_t>(), kTooMany);
  }
  return count;
}

ByteSpan FlexWholeImage(ByteSpan image) {
  ByteReader reader(image);
  return reader.ReadBytes(reader.Peek<FlexLength>());
}

ByteSpan FlexTypeCodeOfImage(ByteSpan image) {
  return FlexSkipPrefixEntries(FlexDescriptorOf(image));
}

std::size_t FlexEntrySize(ByteSpan entry) {
  ByteReader reader(entry);
  const auto code = reader.Read<FlexType>();
  if (FlexClassOf(code) == FlexEntryClass::kPayload) {
    SkipImage(reader);
  } else if (code == FlexType::kArray) {
    reader.Skip(sizeof(std::int16_t));
    SkipImage(reader);
  } else if (code == FlexType::kCluster) {
    for (auto left = reader.Read<std::int16_t>(); left > 0; --left) SkipImage(reader);
  }
  return reader.position();
}

ByteSpan FlexNextEntry(ByteSpan entry) { return entry.subspan(FlexEntrySize(entry)); }

ByteSpan FlexSkipPrefixEntries(ByteSpan entry) {
  while (IsPrefixEntry(entry)) entry = FlexNextEntry(entry);
  return entry;
}

ByteSpan FlexFindPrefixEntry(ByteSpan descriptor, FlexPrefixKind kind) {
  const auto code = static_cast<FlexType>(static_cast<unsigned>(FlexEntryClass::kPayload) |
                                          static_cast<unsigned>(kind));
  return FindPrefixEntryIf(descriptor, [&](ByteSpan entry) { return FlexCodeOf(entry) == code; });
}

ByteSpan FlexFindAttribute(ByteSpan descriptor, std::string_view name) {
  return FindPrefixEntryIf(descriptor, [&](ByteSpan entry) {
    return FlexCodeOf(entry) == FlexType::kAttribute && HasName(FlexPayloadOf(entry), name);
  });
}

ByteSpan FlexFindAttributeAt(ByteSpan descriptor, std::int64_t index) {
  return FindPrefixEntryIf(descriptor, [&](ByteSpan entry) {
    const FlexType code = FlexCodeOf(entry);
    return FlexClassOf(code) == FlexEntryClass::kPayload && code != FlexType::kName && index-- == 0;
  });
}

}  // namespace jxhist
