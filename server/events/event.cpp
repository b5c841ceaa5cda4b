/*
 * Converts events between their fields and the bytes exchanged with clients. The mask comes before
 * the optional fields and tells which of them follow, so the order of the tests in Read and Write
 * is the format itself. Read finds numbers and texts mixed, while Write puts the numbers first.
 */
#include "server/events/event.h"

#include <string_view>

#include "values/packed_string.h"

namespace keldrin {
namespace {

using jxhist::ByteReader;
using jxhist::ByteWriter;

void WriteText(ByteWriter& writer, std::u16string_view text) {
  jxhist::PackedString(text).AppendTo(writer.buffer());
}

}  // namespace

Event Event::Read(ByteReader& reader) {
  // Bits without a field take no bytes. A mask of 0x2006, which is kAlarm, kSetTime and
  // kDescription, is followed by a time and a text.
  Event event{.mask = reader.Read<std::uint32_t>()};
  if (event.Has(kId)) event.id = reader.Read<EventId>();
  if (event.Has(kSetTime)) event.time = reader.Read<EventTime>();
  if (event.Has(kResetTime)) event.reset_time = reader.Read<EventTime>();
  if (event.Has(kAckTime)) event.ack_time = reader.Read<EventTime>();
  if (event.Has(kUser)) event.user = ReadText(reader);
  if (event.Has(kAckUser)) event.ack_user = ReadText(reader);
  if (event.Has(kAckComment)) event.ack_comment = ReadText(reader);
  // This shares its field with kSetTime. If both bits are set, the later value replaces the
  // earlier one, and Write sends it twice.
  if (event.Has(kEventTime)) event.time = reader.Read<EventTime>();
  if (event.Has(kProcess)) event.process = ReadText(reader);
  if (event.Has(kPriority)) event.priority = reader.Read<std::uint32_t>();
  if (event.Has(kTagName)) event.tag_name = ReadText(reader);
  if (event.Has(kAreas)) event.areas = ReadAreas(reader);
  if (event.Has(kDescription)) event.description = ReadText(reader);
  if (event.Has(kExtraText)) event.extra_text = ReadText(reader);
  return event;
}

void Event::Write(ByteWriter& writer, EventKind kind) const {
  // Read expects no kind, so it cannot take back what this writes.
  writer.Write(kind).Write(mask);
  if (Has(kId)) writer.Write(id);
  if (Has(kSetTime)) writer.Write(time);
  if (Has(kResetTime)) writer.Write(reset_time);
  if (Has(kAckTime)) writer.Write(ack_time);
  if (Has(kEventTime)) writer.Write(time);
  if (Has(kPriority)) writer.Write(priority);
  if (Has(kUser)) WriteText(writer, user);
  if (Has(kAckUser)) WriteText(writer, ack_user);
  if (Has(kAckComment)) WriteText(writer, ack_comment);
  if (Has(kProcess)) WriteText(writer, process);
  if (Has(kTagName)) WriteText(writer, tag_name);
  if (Has(kAreas)) WriteAreas(writer, areas);
  if (Has(kDescription)) WriteText(writer, description);
  if (Has(kExtraText)) WriteText(writer, extra_text);
}

std::u16string ReadText(ByteReader& reader) { return jxhist::PackedString::Read(reader).ToWide(); }

std::vector<std::u16string> ReadAreas(ByteReader& reader) {
  std::vector<std::u16string> areas(
      reader.ReadCount<std::uint32_t>(jxhist::PackedString::kMinSize));
  for (std::u16string& area : areas) area = ReadText(reader);
  return areas;
}

// An empty list is a zero count alone. AddEvent stores areas in this form too, so a change here
// would make stored rows unreadable.
void WriteAreas(ByteWriter& writer, const std::vector<std::u16string>& areas) {
  writer.Write(static_cast<std::uint32_t>(areas.size()));
  for (const std::u16string& area : areas) WriteText(writer, area);
}

}  // namespace keldrin
