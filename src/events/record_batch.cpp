/*
 * Unpacks a message of records into structures that the receivers can read through plain pointers.
 * The constructor reads kind and record in turn, so that both arrays share their indexes, while
 * texts and area lists go into deques that the records point into. Those pointers last only as
 * long as the batch.
 */
#include "events/record_batch.h"

#include <algorithm>
#include <utility>

#include "values/packed_string.h"

namespace jxhist {
namespace {

// With one byte of kind and four of mask this is 5, so 50 remaining bytes can hold at most 10
// records.
constexpr std::size_t kMinRecordSize = sizeof(EventKind) + sizeof(EventRecord::mask);

}  // namespace

// u32 count | for each record: u8 kind, the record
RecordBatch::RecordBatch(ByteReader& reader) {
  const auto count = reader.ReadCount<std::uint32_t>(kMinRecordSize);
  // Room for one element even at a count of 0, so that data() is not null.
  records_.reserve(std::max(count, 1U));
  kinds_.reserve(std::max(count, 1U));
  // A record that is cut short is still added before the loop stops, so the reader has to be
  // checked before the batch is used.
  while (records_.size() < count && reader.ok()) {
    kinds_.push_back(reader.Read<EventKind>());
    records_.push_back(ReadEventRecord(reader));
  }
}

// u32 mask, then the fields in the order of their bits.
EventRecord RecordBatch::ReadEventRecord(ByteReader& reader) {
  EventRecord record{.mask = reader.Read<std::uint32_t>()};
  const auto has = [&record](std::uint32_t bit) { return (record.mask & bit) != 0; };
  if (has(EventRecord::kEventId)) record.eventId = reader.Read<std::uint64_t>();
  if (has(EventRecord::kSetTime)) record.time = reader.Read<std::uint64_t>();
  if (has(EventRecord::kResetTime)) record.resetTime = reader.Read<std::uint64_t>();
  if (has(EventRecord::kAckTime)) record.ackTime = reader.Read<std::uint64_t>();
  // Shares its field with kSetTime. If both bits are set, this later value stands.
  if (has(EventRecord::kEventTime)) record.time = reader.Read<std::uint64_t>();
  if (has(EventRecord::kPriority)) record.priority = reader.Read<std::uint32_t>();
  if (has(EventRecord::kUser)) record.user = ReadText(reader);
  if (has(EventRecord::kAckUser)) record.ackUser = ReadText(reader);
  if (has(EventRecord::kAckComment)) record.ackComment = ReadText(reader);
  if (has(EventRecord::kProcess)) record.process = ReadText(reader);
  if (has(EventRecord::kTagName)) record.tagName = ReadText(reader);
  if (has(EventRecord::kAreas)) ReadAreas(reader, record);
  if (has(EventRecord::kDescription)) record.description = ReadText(reader);
  if (has(EventRecord::kExtraText)) record.extraText = ReadText(reader);
  return record;
}

const char16_t* RecordBatch::ReadText(ByteReader& reader) {
  std::u16string text = PackedString::Read(reader).ToWide();
  // The text is moved into the deque before its address is taken, since a short string keeps its
  // characters inside itself. An empty text gives null while its mask bit stays set.
  return text.empty() ? nullptr : texts_.emplace_back(std::move(text)).c_str();
}

// u32 count | that many texts
void RecordBatch::ReadAreas(ByteReader& reader, EventRecord& record) {
  record.areaCount = reader.ReadCount<std::uint32_t>(PackedString::kMinSize);
  if (record.areaCount == 0) return;
  // Created at full size and not resized afterwards, so the pointer handed to the record stays
  // good.
  std::vector<const char16_t*>& areas = area_lists_.emplace_back(record.areaCount);
  for (const char16_t*& area : areas) area = ReadText(reader);
  record.areas = areas.data();
}

}  // namespace jxhist
