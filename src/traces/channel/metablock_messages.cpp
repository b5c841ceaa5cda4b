#include "traces/channel/metablock_messages.h"

#include <algorithm>
#include <utility>

namespace jxhist {
namespace {

using FieldMask = std::uint32_t;

template <WireScalar T>
T ReadField(ByteReader& body, FieldMask mask, FieldMask field) {
  return (mask & field) != 0 ? body.Read<T>() : T{};
}

// u32 mask | u32 index | u64 start time | u64 end time, each if the mask has it
PageEntry ReadPageEntry(ByteReader& body) {
  constexpr FieldMask kIndex = 0x1;
  constexpr FieldMask kStartTime = 0x2;
  constexpr FieldMask kEndTime = 0x4;

  const auto mask = body.Read<FieldMask>();
  return {.index = ReadField<std::uint32_t>(body, mask, kIndex),
          .startTime = ReadField<std::uint64_t>(body, mask, kStartTime),
          .endTime = ReadField<std::uint64_t>(body, mask, kEndTime)};
}

// u32 count | that many page entries
std::vector<PageEntry> ReadPageEntries(ByteReader& body) {
  std::vector<PageEntry> pages(body.ReadCount<std::uint32_t>(sizeof(FieldMask)));
  for (PageEntry& page : pages) page = ReadPageEntry(body);

  const auto is_gap = [](const PageEntry& page, const PageEntry& next) {
    return next.index != std::uint64_t{page.index} + 1;
  };
  if (std::ranges::adjacent_find(pages, is_gap) != pages.end()) body.Fail();
  return pages;
}

// u32 mask | u32 metakey | u32 first page index | u32 last page index | u64 start time |
// u64 end time | page entries, each if the mask has it
MetablockEntry ReadMetablockEntry(ByteReader& body) {
  constexpr FieldMask kMetakey = 0x1;
  constexpr FieldMask kFirstPageIndex = 0x2;
  constexpr FieldMask kLastPageIndex = 0x4;
  constexpr FieldMask kStartTime = 0x8;
  constexpr FieldMask kEndTime = 0x10;
  constexpr FieldMask kCurrent = 0x20;
  constexpr FieldMask kPages = 0x40;

  const auto mask = body.Read<FieldMask>();
  MetablockEntry entry;
  entry.metakey = ReadField<std::uint32_t>(body, mask, kMetakey);
  entry.firstPageIndex = ReadField<std::uint32_t>(body, mask, kFirstPageIndex);
  const auto lastPageIndex = ReadField<std::uint32_t>(body, mask, kLastPageIndex);
  entry.startTime = ReadField<std::uint64_t>(body, mask, kStartTime);
  entry.endTime = ReadField<std::uint64_t>(body, mask, kEndTime);
  entry.current = (mask & kCurrent) != 0;
  if ((mask & kPages) != 0) entry.pages = ReadPageEntries(body);

  if (!entry.pages.empty()) {
    const bool ends_right =
        (mask & kLastPageIndex) == 0 || entry.pages.back().index == lastPageIndex;
    if (!ends_right || entry.pages.front().index < entry.firstPageIndex) body.Fail();
  }
  return entry;
}

// u8 kind | unless it is kNone: u8 record flags | u64 time | f64 number, u8 boolean or nothing
LastValue ReadNewestValue(ByteReader& body) {
  enum class Kind : std::uint8_t { kNumber = 3, kBool = 4, kNone = 5 };

  const auto kind = body.Read<Kind>();
  if (kind == Kind::kNone) return {};

  LastValue value{.flags = LastValue::kPresent};
  value.recordFlags = body.Read<std::uint8_t>();
  value.time = body.Read<std::uint64_t>();
  if (kind == Kind::kNumber) {
    value.flags |= LastValue::kNumber;
    value.value = body.Read<double>();
  } else if (kind == Kind::kBool) {
    value.flags |= LastValue::kBool;
    value.value = body.Read<std::uint8_t>() != 0 ? 1 : 0;
  } else {
    value.flags |= LastValue::kMark;
  }
  return value;
}

}  // namespace

// u16 count | that many metablock entries
std::optional<std::vector<MetablockEntry>> ReadMetablockList(ByteReader& body) {
  std::vector<MetablockEntry> entries(body.ReadCount<std::uint16_t>(sizeof(FieldMask)));
  for (MetablockEntry& entry : entries) entry = ReadMetablockEntry(body);
  if (!body.ok()) return std::nullopt;
  return entries;
}

// u16 final length of the page that was current | metablock list | u16 length | that many bytes of
// the current page | newest value
std::optional<MetablockUpdate> ReadMetablockUpdate(ByteReader& body) {
  // A page is fetched anew once it has closed, whatever its final length.
  body.Skip(sizeof(std::uint16_t));
  auto records = ReadMetablockList(body);
  const ByteSpan contents = body.ReadBytes(body.Read<std::uint16_t>());
  const LastValue newest = ReadNewestValue(body);
  if (!records || !body.ok() || contents.size() > kPageSize) return std::nullopt;
  return MetablockUpdate{std::move(*records), contents, newest};
}

}  // namespace jxhist
