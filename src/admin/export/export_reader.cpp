/*
 * Passes an ordinary range on to the trace, and reads one that ends before it starts by querying
 * its start and filtering the points by its end.
 */
#include "admin/export/export_reader.h"

#include "traces/reading/query_range.h"

namespace jxhist {

ExportReader::ExportReader(IZeltoODBCHistorical& database, const std::u16string& name,
                           const ProgressReporter& progress)
    : trace_(database, name, progress) {}

HRESULT ExportReader::Query(const QueryRange& range, const QueryOptions& options) {
  if (IsQueryRange(range.start, range.end)) return trace_.Query(range, options);
  // For start 500 and end 300, the trace is asked for 500 to 500 and `end_` keeps 300.
  end_.emplace(range.end);
  return trace_.Query({.start = range.start, .end = range.start}, options);
}

bool ExportReader::Next(SessionTrace::Point& point) {
  while (trace_.Next(point)) {
    if (!end_ || end_->Admit(point.time)) return true;
  }
  return false;
}

}  // namespace jxhist
