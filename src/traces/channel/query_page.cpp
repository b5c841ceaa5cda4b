#include "traces/channel/query_page.h"

#include <cstring>
#include <utility>

#include "values/byte_reader.h"

namespace jxhist {
namespace {

template <WireScalar T>
T ReadAt(const PageContent& page, std::size_t offset) {
  return ByteReader(ByteSpan(page.bytes).subspan(offset)).Read<T>();
}

// The field fits the page. Returns the offset after it.
template <WireScalar T>
std::size_t WriteAt(PageContent& page, std::size_t offset, T field) {
  std::memcpy(&page.bytes[offset], &field, sizeof field);
  return offset + sizeof field;
}

TraceRecordType TypeOf(const LastValue& value) {
  if ((value.flags & LastValue::kNumber) != 0) return TraceRecordType::kNumber;
  if ((value.flags & LastValue::kBool) == 0) return TraceRecordType::kMark;
  return value.value != 0 ? TraceRecordType::kTrue : TraceRecordType::kFalse;
}

bool CanFollow(const PageContent& page, std::uint64_t time, std::size_t size) {
  return page.used_length >= PageOffset::kRuns && page.used_length + size <= kPageSize &&
         ReadAt<std::uint32_t>(page, PageOffset::kVersion) == kPageVersion &&
         ReadAt<std::uint64_t>(page, PageOffset::kLastTime) < time;
}

}  // namespace

QueryPage::QueryPage(const PageKey& key, std::shared_ptr<const PageContent> content,
                     LockedPage cached)
    : key_(key), content_(std::move(content)), cached_(std::move(cached)) {}

void QueryPage::BeginWithBreak() {
  auto page = std::make_shared<PageContent>(*content_);
  const auto flags = ReadAt<std::uint16_t>(*page, PageOffset::kFlags);
  WriteAt<std::uint16_t>(*page, PageOffset::kFlags, flags | kPageBeginsWithBreak);
  content_ = std::move(page);
}

void QueryPage::AppendValueToPage(const LastValue& value) {
  if ((value.flags & LastValue::kPresent) == 0) return;
  const TraceRecordType type = TypeOf(value);
  const bool is_number = type == TraceRecordType::kNumber;
  const std::uint16_t size = TraceRecordHeader::kSize + (is_number ? sizeof value.value : 0);
  if (!CanFollow(*content_, value.time, size)) return;

  auto page = std::make_shared<PageContent>(*content_);
  std::size_t offset = WriteAt(*page, page->used_length, type);
  offset = WriteAt(*page, offset, TraceRecordHeader::kAbsoluteTimes);
  // The value comes without a quality, so it has the one in force.
  offset =
      WriteAt<std::uint8_t>(*page, offset, value.recordFlags & ~TraceRecordHeader::kHasQuality);
  offset = WriteAt<std::uint16_t>(*page, offset, 1);
  offset = WriteAt(*page, offset, size);
  offset = WriteAt(*page, offset, value.time);
  if (is_number) WriteAt(*page, offset, value.value);

  const auto runs = ReadAt<std::uint16_t>(*page, PageOffset::kRunCount);
  WriteAt<std::uint16_t>(*page, PageOffset::kRunCount, runs + 1);
  content_ = std::move(page);
}

}  // namespace jxhist
