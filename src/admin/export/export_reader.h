#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "admin/editor/session_trace.h"
#include "traces/reading/range_end.h"

namespace jxhist {

// Reads one trace of an export, as SessionTrace does, over a range that may end before it starts.
//
// Such a range holds the point in force at its start, and goes on, as every range does, up to the
// first point at or past its end: that point itself, unless it lies before the end. A grid over it
// has the one point at its start. The reader asks for the start alone, a range whose walk finds the
// point in force also among several points of one time, and stops the points at the end itself, by
// the query's own rule.
class ExportReader {
 public:
  // Returns at once, as SessionTrace does.
  ExportReader(IZeltoODBCHistorical& database, const std::u16string& name,
               const ProgressReporter& progress);

  // SessionTrace::Query.
  HRESULT Query(const QueryRange& range, const QueryOptions& options = {});
  // SessionTrace::Next.
  bool Next(SessionTrace::Point& point);
  // SessionTrace::CountPoints, over the range as it is.
  std::uint32_t CountPoints(const QueryRange& range) { return trace_.CountPoints(range); }

 private:
  SessionTrace trace_;
  // Only for a range that ends before it starts.
  std::optional<RangeEnd> end_;
};

}  // namespace jxhist
