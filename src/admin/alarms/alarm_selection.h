#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "jxhist/event_record.h"
#include "jxhist/events.h"
#include "jxhist/named_table.h"
#include "jxhist/var_data.h"

namespace jxhist {

// The alarms and events that a request to archive or to export them is about.
class AlarmSelection {
 public:
  // "StartTime", "EndTime" and "Flags" count as 0 if they are absent. Any other value that is not a
  // time gives nothing, because to take it for 0 would select more than was meant.
  static std::optional<AlarmSelection> Read(const NamedTable& request);

  // Either is 0 where the range is open.
  std::uint64_t start() const { return start_; }
  std::uint64_t end() const { return end_; }
  // Its texts last as long as this object.
  const EventFilter& filter() const { return filter_; }

  // Asks for the selected records, in batches of at most 100.
  HRESULT StartQuery(IZeltoEvents& events) const;

 private:
  AlarmSelection() = default;

  void ReadFilter(const NamedTable& request, std::uint32_t flags);

  std::uint64_t start_ = 0;
  std::uint64_t end_ = 0;
  EventFilter filter_;
  // What the filter points into. Copies of a value share its text, so the pointers survive a copy.
  std::vector<VarData> patterns_;
};

}  // namespace jxhist
