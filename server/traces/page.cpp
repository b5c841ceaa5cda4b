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

// A run of records starts with: three bytes | u16 records in the run | u16 bytes in the run
constexpr std::size_t kRunCountersOffset = 3;
constexpr std::size_t kRunSizeOffset = 5;
constexpr std::size_t kRunCountersEnd = 7;

template <typename T>
T FieldAt(ByteSpan page, std::size_t offset) {
  jxhist::ByteReader reader(page);
  reader.Seek(offset);
  return reader.Read<T>();
}

std::size_t LastRunOffset(ByteSpan records) {
  std::size_t offset = 0;
  while (true) {
    const auto size = FieldAt<std::uint16_t>(records, offset + kRunSizeOffset);
    if (size == 0 || offset + size >= records.size()) return offset;
    offset += size;
  }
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
  // Most writes are whole pages of records, too long for a loop over their bytes.
  if (!bytes.empty()) std::memcpy(bytes_.data() + offset, bytes.data(), bytes.size());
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

bool Page::Covers(const Page& other) const {
  if (used_length_ <= other.used_length_) return std::ranges::equal(bytes(), other.bytes());
  if (first_time() != other.first_time() || same_start_sequence() != other.same_start_sequence()) {
    return false;
  }
  // Of the records that are there, adding more changes only the counters of the last run.
  const ByteSpan before = other.records();
  const ByteSpan after = records();
  const std::size_t run = LastRunOffset(before);
  for (std::size_t i = 0; i < before.size(); ++i) {
    const bool is_counter = i >= run + kRunCountersOffset && i < run + kRunCountersEnd;
    if (before[i] != after[i] && !is_counter) return false;
  }
  return true;
}

}  // namespace keldrin
