/*
 * Turns texts, records and filters into the bytes that a flush carries, and reworks those bytes
 * while they wait in a queue. Records and filters start with a mask, and a field is written only
 * if its bit is set, so a reader needs the mask to find its way. The writers return where the
 * process name begins. Kept in process_offsets, that position lets Rename swap the name later
 * without parsing the rest, and Absorb shifts it when two runs join.
 */
#include "events/queued_event.h"

#include <algorithm>
#include <span>
#include <utility>

#include "values/byte_writer.h"
#include "values/exception.h"
#include "values/packed_string.h"
#include "values/text.h"

namespace jxhist {
namespace {

// Limits joining only: a single record that is larger still stands as a run of its own.
constexpr std::size_t kMaxRunSize = 8 * 1024;

void WriteText(std::u16string_view text, MessageBuffer& buffer) {
  const PackedString packed(text);
  // Tested before anything is appended, so a refused text adds no bytes of its own to the buffer.
  if (!packed.IsValid()) throw Exception("WriteText", E_INVALIDARG);
  packed.AppendTo(buffer);
}

// Writes the fields whose bits are in a mask.
class FieldWriter {
 public:
  FieldWriter(std::uint32_t mask, MessageBuffer& buffer) : mask_(mask), buffer_(buffer) {
    ByteWriter(buffer).Write(mask);
  }

  bool Has(std::uint32_t bit) const { return (mask_ & bit) != 0; }

  void Number(std::uint32_t bit, WireScalar auto value) {
    if (Has(bit)) ByteWriter(buffer_).Write(value);
  }

  void Text(std::uint32_t bit, const char16_t* text) {
    if (Has(bit)) WriteText(View(text), buffer_);
  }

  void Texts(std::uint32_t bit, std::uint32_t count, const char16_t* const* texts) {
    if (!Has(bit)) return;
    // A null array is accepted with a count of 0, which is still written. Two areas give u32 2 and
    // then two texts, the form that RecordBatch::ReadAreas reads.
    if (count != 0 && texts == nullptr) throw Exception("FieldWriter::Texts", E_INVALIDARG);
    Number(bit, count);
    for (const char16_t* text : std::span(texts, count)) Text(bit, text);
  }

 private:
  const std::uint32_t mask_;
  MessageBuffer& buffer_;
};

}  // namespace

bool QueuedEvent::Absorb(const QueuedEvent& next) {
  if (opcode != EventOpcode::kRecords || next.opcode != EventOpcode::kRecords) return false;
  const std::size_t start = payload.Size();
  // A run may be filled exactly: at 8000 bytes it takes 192 more, but not 193.
  if (start + next.payload.Size() > kMaxRunSize) return false;

  // Allocated first, so that nothing can fail once the run has changed.
  payload.Reserve(kMaxRunSize);
  const auto added = process_offsets.insert(process_offsets.end(), next.process_offsets.begin(),
                                            next.process_offsets.end());
  // The new offsets counted from the start of `next`. Behind a run of 300 bytes, a name at 28 is
  // now at 328.
  for (std::size_t& offset : std::span(added, process_offsets.end())) offset += start;
  ByteWriter(payload).WriteBytes(next.payload.Bytes());
  count += next.count;
  return true;
}

void QueuedEvent::Rename(std::u16string_view name) {
  if (process_offsets.empty()) return;
  ByteReader old(payload.Bytes());
  // Built apart and moved in at the end, so a name that WriteText refuses leaves this item as it
  // was.
  QueuedEvent renamed{.opcode = opcode, .count = count};
  ByteWriter writer(renamed.payload);
  for (const std::size_t offset : process_offsets) {
    // Copies what lies between two names, then skips the old name and writes the new one. With
    // names at 40 and 100, and 14 bytes replacing 10, the second gap is 100 - 50 = 50 bytes and
    // the second name lands at 40 + 14 + 50 = 104. The offsets must rise, or the unsigned
    // subtraction wraps.
    writer.WriteBytes(old.ReadBytes(offset - old.position()));
    PackedString::Read(old);
    renamed.process_offsets.push_back(writer.position());
    WriteText(name, renamed.payload);
  }
  writer.WriteBytes(old.Rest());
  *this = std::move(renamed);
}

bool AreValidAreas(std::uint32_t count, const char16_t* const* areas) {
  const auto is_empty = [](const char16_t* area) { return View(area).empty(); };
  return count != 0 && areas != nullptr && std::ranges::none_of(std::span(areas, count), is_empty);
}

QueuedEvent TextItem(EventOpcode opcode, const char16_t* text) {
  QueuedEvent item{.opcode = opcode};
  WriteText(View(text), item.payload);
  return item;
}

// u32 mask, then the fields. Their order is not that of the records which the server sends.
std::optional<std::size_t> WriteEventRecord(const EventRecord& record, MessageBuffer& buffer) {
  // The event time comes after three texts here, while ReadEventRecord takes all numbers before
  // the texts. The two orders must not be brought into line with each other.
  FieldWriter fields(record.mask, buffer);
  fields.Number(EventRecord::kEventId, record.eventId);
  fields.Number(EventRecord::kSetTime, record.time);
  fields.Number(EventRecord::kResetTime, record.resetTime);
  fields.Number(EventRecord::kAckTime, record.ackTime);
  fields.Text(EventRecord::kUser, record.user);
  fields.Text(EventRecord::kAckUser, record.ackUser);
  fields.Text(EventRecord::kAckComment, record.ackComment);
  // The same field as for kSetTime. With both bits set, the time is written twice.
  fields.Number(EventRecord::kEventTime, record.time);
  const std::size_t process_offset = buffer.Size();
  fields.Text(EventRecord::kProcess, record.process);
  fields.Number(EventRecord::kPriority, record.priority);
  fields.Text(EventRecord::kTagName, record.tagName);
  fields.Texts(EventRecord::kAreas, record.areaCount, record.areas);
  fields.Text(EventRecord::kDescription, record.description);
  fields.Text(EventRecord::kExtraText, record.extraText);
  return fields.Has(EventRecord::kProcess) ? std::optional(process_offset) : std::nullopt;
}

// u32 flags, then the fields in the order of their bits. The process is always there.
std::size_t WriteFilter(const EventFilter& filter, std::u16string_view default_process,
                        MessageBuffer& buffer) {
  // The process bit is added to the mask because a process name is written below in either case.
  FieldWriter fields(filter.flags | EventFilter::kProcess, buffer);
  // One bit stands for both bounds, the lower one first.
  fields.Number(EventFilter::kPriority, filter.minPriority);
  fields.Number(EventFilter::kPriority, filter.maxPriority);
  fields.Text(EventFilter::kUser, filter.user);
  fields.Text(EventFilter::kAckUser, filter.ackUser);
  fields.Text(EventFilter::kAckComment, filter.ackComment);
  const std::size_t process_offset = buffer.Size();
  // Looks at the caller's flags, since the mask just written has this bit set every time.
  const bool names_process = (filter.flags & EventFilter::kProcess) != 0;
  WriteText(names_process ? View(filter.process) : default_process, buffer);
  fields.Text(EventFilter::kTagName, filter.tagName);
  fields.Text(EventFilter::kArea, filter.area);
  fields.Text(EventFilter::kDescription, filter.description);
  fields.Text(EventFilter::kExtraText, filter.extraText);
  return process_offset;
}

}  // namespace jxhist
