#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "connection/message_codes.h"
#include "jxhist/event_record.h"
#include "values/message_buffer.h"

// What event loggers and events objects queue, already in the form that it has in a flush. An item
// that cannot be written therefore fails its own call, and never holds up a channel: whatever
// writes here throws Exception with E_INVALIDARG for a text that is too long or a missing array.
namespace jxhist {

// A batch entry, or a run of records.
struct QueuedEvent {
  // Appends the records of `next` to this run, where they take far less memory than on their own.
  // False if either is a batch entry, or the run is full.
  bool Absorb(const QueuedEvent& next);
  // Puts `name` in place of the process names that follow their user's.
  void Rename(std::u16string_view name);

  // kRecords for records of the record section, and else the opcode of a batch entry.
  EventOpcode opcode = EventOpcode::kRecords;
  MessageBuffer payload;
  // The number of records, or 1 for a batch entry.
  std::uint32_t count = 1;
  // Where those process names stand in the payload, in rising order.
  std::vector<std::size_t> process_offsets;
};

// `bit` if there is a text, for the mask of a record.
constexpr std::uint32_t BitIfGiven(const char16_t* text, std::uint32_t bit) {
  return text != nullptr && *text != u'\0' ? bit : 0;
}

// Whether there is at least one area, and each has a name.
bool AreValidAreas(std::uint32_t count, const char16_t* const* areas);

// The item of SendTextG or SendTextQ.
QueuedEvent TextItem(EventOpcode opcode, const char16_t* text);

// Appends a record in its outgoing form, and returns the offset of its process name, if it has one.
std::optional<std::size_t> WriteEventRecord(const EventRecord& record, MessageBuffer& buffer);

// Appends a filter, with `default_process` unless it names one, and returns that name's offset.
std::size_t WriteFilter(const EventFilter& filter, std::u16string_view default_process,
                        MessageBuffer& buffer);

}  // namespace jxhist
