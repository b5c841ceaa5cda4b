#pragma once

#include <cstdint>

#include "admin/editor/tables.h"
#include "jxhist/event_record.h"
#include "jxhist/events.h"
#include "jxhist/named_table.h"

namespace jxhist {

// The alarms and events that a request to archive or to export them is about.
class AlarmSelection {
 public:
  // "StartTime", "EndTime" and "Flags" count as 0 if they are absent. Any other value that is not a
  // time throws TypeErrorException, because to take it for 0 would select more than was meant.
  explicit AlarmSelection(const NamedTable& request);

  // Either is 0 where the range is open.
  std::uint64_t start() const { return start_; }
  std::uint64_t end() const { return end_; }
  // Its texts last as long as this object.
  const EventFilter& filter() const { return filter_; }

  // Throws TypeErrorException if the flags name a pattern that is no text, or a priority that is no
  // number. Unchecked, such a pattern counts as empty and such a priority is converted.
  void CheckFilterTypes() const;

  // Asks for the selected records, in batches of at most 100.
  HRESULT StartQuery(IZeltoEvents& events) const;

 private:
  // Keeps the filter's texts.
  TableFields fields_;
  std::uint64_t start_;
  std::uint64_t end_;
  EventFilter filter_;
};

// False on the threads that open an events object and deliver its answers. A callback that waited
// there would wait for itself.
bool CanAwaitEvents();

}  // namespace jxhist
