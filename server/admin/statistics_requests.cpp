#include "server/admin/statistics_requests.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "server/admin/tables.h"
#include "server/traces/page_store.h"
#include "values/trace_name.h"

namespace keldrin {
namespace {

using jxhist::NamedTable;
using jxhist::TraceName;
using jxhist::VarData;

// These tables carry a trace time under the tag of a time, without converting it.
VarData TimeValue(Time time) {
  return VarData::FromBits(jxhist::VarTag::kTime, static_cast<std::uint64_t>(time));
}

// A name of no trace counts as an empty trace, as it does for a reader, and spoils no other's row.
PageSummary SummaryOf(Database& database, const std::u16string& name) {
  if (jxhist::Failed(TraceName::Validate(name))) return {};
  const DatabaseLock lock(database);
  const PageStore pages(lock.store(), FindTrace(lock.store(), TraceName::Key(name)));
  PageSummary summary = pages.Summarize();
  summary.last = std::max(summary.last, pages.Tail().time);
  return summary;
}

}  // namespace

// Request: u32 database handle | "TraceStatisticsRequest". Reply: "TraceStatisticsResponse".
void HandleTraceStatistics(Request& request) {
  const auto database = request.ReadDatabase();
  const NamedTable wanted = ReadTable(request, "TraceStatisticsRequest");

  NamedTable table = NewTable("TraceStatisticsResponse");
  for (std::uint32_t record = 0; record < wanted.RowCount(); ++record) {
    const std::u16string name = TextAt(wanted, record, "Traces");
    const PageSummary summary = SummaryOf(*database, name);
    table.SetNamedValue(record, "Traces", VarData(name.c_str()));
    table.SetNamedValue(record, "First Time", TimeValue(summary.first));
    table.SetNamedValue(record, "Last Time", TimeValue(summary.last));
    table.SetNamedValue(record, "Pages", Number(summary.count));
  }
  WriteTable(request, table);
}

// Request: u32 database handle. Reply: "DBStatistics".
void HandleDBStatistics(Request& request) {
  const auto database = request.ReadDatabase();
  request.EndOfBody();

  const DatabaseLock lock(*database);
  NamedTable table = NewTable("DBStatistics");
  const auto set = [&](const char* field, Sql sql) {
    table.SetNamedValue(0, field, Number(lock.store().QueryInteger(sql)));
  };
  set("FreePages", "PRAGMA freelist_count");
  set("TotalPages", "PRAGMA page_count");
  set("PageSize", "PRAGMA page_size");
  set("NumTraces", "SELECT count(*) FROM traces");
  WriteTable(request, table);
}

}  // namespace keldrin
