#include "server/traces/page.h"

#include <algorithm>
#include <cstring>

#include "server/refusal.h"
#include "values/byte_reader.h"

namespace keldrin {
namespace {

using jxhist::ByteSpan;

constexpr std::uint32_t kMagic = 0xEABADABA;
constexpr std::uint32_t kVersion = 0x303;

constexpr std::uint16_t kInformationOffset = 34;
constexpr std::uint16_t kRunCountOffset = 34;
constexpr std::uint16_t kFirstTimeOffset = 36;
constexpr std::uint16_t kSequenceOffset = 44;
constexpr std::uint16_t kLastTimeOffset = 46;
constexpr std::uint16_t kRecordsOffset = 64;

template <typename T>
T FieldAt(ByteSpan page, std::size_t offset) {
  jxhist::ByteReader reader(page);
  reader.Seek(offset);
  return reader.Read<T>();
}

}  // namespace

Page::Page() : used_length_(kInformationOffset) {
  constexpr std::uint32_t kHeader[] = {kMagic, kVersion, kRecordsOffset};
  std::memcpy(bytes_.data(), kHeader, sizeof kHeader);
}

Page::Page(ByteSpan information, ByteSpan records) : Page() {
  WriteEnd(kInformationOffset, information);
  WriteEnd(kRecordsOffset, records);
}

void Page::Patch(std::size_t offset, ByteSpan bytes) {
  Require(offset >= kInformationOffset && offset + bytes.size() <= used_length_, kMalformed);
  std::ranges::copy(bytes, bytes_.data() + offset);
}

void Page::WriteEnd(std::size_t offset, ByteSpan bytes) {
  const std::size_t end = offset + bytes.size();
  Require(offset <= used_length_ && end >= kRecordsOffset && end <= kSize, kMalformed);
  used_length_ = static_cast<std::uint16_t>(end);
  Patch(offset, bytes);
}

ByteSpan Page::information() const {
  return ByteSpan(bytes_).first(kRecordsOffset).subspan(kInformationOffset);
}

ByteSpan Page::records() const { return bytes().subspan(kRecordsOffset); }

std::uint16_t Page::run_count() const { return FieldAt<std::uint16_t>(bytes_, kRunCountOffset); }

Time Page::first_time() const { return FieldAt<Time>(bytes_, kFirstTimeOffset); }

std::uint16_t Page::same_start_sequence() const {
  return FieldAt<std::uint16_t>(bytes_, kSequenceOffset);
}

Time Page::last_time() const { return FieldAt<Time>(bytes_, kLastTimeOffset); }

}  // namespace keldrin
