#include "VQComponents/vqcom/flexdata/flex_writer.h"

#include <algorithm>
#include <array>
#include <vector>

namespace jxhist {
namespace {

// The first `size` bytes of `bytes`, and their padding.
ByteSpan WithPadding(ByteSpan bytes, std::size_t size) {
  return bytes.first(std::min(FlexPadded(size), bytes.size()));
}

}  // namespace

void FlexPad(ByteWriter& writer) {
  if (writer.position() % 2 != 0) writer.Write<std::uint8_t>(0);
}

void FlexWriteString(ByteWriter& writer, FlexType type, ByteSpan units) {
  writer.Write(static_cast<std::uint32_t>(units.size() / FlexUnitSize(type))).WriteBytes(units);
  FlexPad(writer);
}

MessageBuffer FlexMakeImage(ByteSpan descriptor, ByteSpan data) {
  MessageBuffer image;
  ByteWriter writer(image);
  writer.Write(FlexLength{}).WriteBytes(descriptor).WriteBytes(data);
  FlexPad(writer);
  writer.Patch(0, static_cast<FlexLength>(image.Size()));
  return image;
}

HRESULT FlexStore(FlexView& view, ByteSpan type_entry, ByteSpan data) {
  if (view.external()) return E_FAIL;
  const MessageBuffer image = FlexMakeImage(type_entry, data);
  if (!view.bound()) return view.Load(image.Bytes());
  const ByteSpan old = view.TypeEntry();
  return view.Replace(WithPadding(old, FlexEntrySize(old) + view.DataSize()),
                      FlexDescriptorOf(image.Bytes()));
}

HRESULT FlexStore(FlexView& view, FlexType type, ByteSpan data) {
  if (view.Type() != type) return FlexStore(view, FlexBytesOf(std::array{type}), data);
  if (!FlexIsScalar(type)) return view.Replace(WithPadding(view.Data(), view.DataSize()), data);
  view.Overwrite(data);
  return S_OK;
}

HRESULT FlexStoreString(FlexView& view, FlexType type, ByteSpan units) {
  MessageBuffer data;
  ByteWriter writer(data);
  FlexWriteString(writer, type, units);
  return FlexStore(view, type, data.Bytes());
}

HRESULT FlexStoreEmpty(FlexView& view, FlexType type) {
  const std::size_t size = FlexElementSize(type);
  if (size == 0 || view.external()) return E_FAIL;
  if (FlexIsScalar(type)) return FlexStore(view, type, std::vector<std::uint8_t>(size));

  constexpr std::array kNestedEntry{FlexType::kI16};
  constexpr std::array<std::int16_t, 1> kNestedData{};
  switch (type) {
    case FlexType::kString:
    case FlexType::kBlob:
    case FlexType::kOtherString:
    case FlexType::kWString:
      return FlexStoreString(view, type, {});
    case FlexType::kNestedValue:
      return FlexStore(view, type,
                       FlexMakeImage(FlexBytesOf(kNestedEntry), FlexBytesOf(kNestedData)).Bytes());
    case FlexType::kNestedType:
      return FlexStore(view, type, FlexMakeImage(FlexBytesOf(kNestedEntry), {}).Bytes());
    default:
      return E_FAIL;
  }
}

}  // namespace jxhist
