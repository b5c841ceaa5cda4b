/*
 * Works out what a template can show before any row is written: its variables, the range and an
 * estimate of the rows. The order matters: the server's statistics narrow the range, the rows are
 * estimated over the narrowed range, and only then are the variables for rows, start and end set.
 * Without statistics the requested range stands and the rows keep their default of 1.
 */
#include "admin/export/export_variables.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "admin/editor/statistics.h"
#include "admin/export/row_template.h"
#include "platform/clock.h"
#include "platform/saturate.h"
#include "values/display_format.h"
#include "values/exception.h"
#include "values/local_date_time.h"
#include "vq/rpx/osdep/text_conversion.h"

namespace jxhist {
namespace {

const char* InterpolationName(Interpolation mode) {
  switch (mode) {
    case Interpolation::kRaw:
      return "None";
    case Interpolation::kNatural:
      return "Natural";
    case Interpolation::kStep:
      return "Step";
    case Interpolation::kLinear:
      return "Linear";
  }
  return "";
}

void SetDateAndTime(VariableMap& variables, const char* date_name, const char* time_name,
                    const SecondsFraction& time) {
  LocalDateTimeTexts texts(kTemplateTimeDigits);
  texts.Set(time);
  variables.setVariable(date_name, texts.date());
  variables.setVariable(time_name, texts.time());
}

void SetRequestVariables(VariableMap& variables, const TemplateRequest& request) {
  variables.setVariable("interpType", InterpolationName(request.options.mode));
  variables.setVariable("timeInterval", NumberText(request.options.interval));
  variables.setVariable("numTraces", NumberText(static_cast<double>(request.traces.size())));
  variables.setVariable("delimiter", request.delimiter);
  for (std::uint32_t index = 0; index < request.traces.size(); ++index) {
    variables.setVariable("name", index, vq::rpx::osdep::WideToAnsi(request.traces[index]));
  }
}

std::optional<NamedTable> AskStatistics(Editor& editor, const TemplateRequest& request) {
  NamedTable question("TraceStatisticsRequest");
  for (const std::u16string& name : request.traces) {
    // Each name goes into the row after the last, so the question lists the traces in the
    // request's order.
    question.SetNamedValue(question.RowCount(), "Traces", VarData(name.c_str()));
  }
  NamedTable answer("");
  const HRESULT result = TraceStatistics(editor, &question, &answer);
  // Other failures only cost the narrowing and the estimate, so the export goes on without them.
  if (result == E_OUTOFMEMORY) throw Exception("AskStatistics", result);
  if (Failed(result)) return std::nullopt;
  return answer;
}

// The times of a field, without the cells that hold none.
std::vector<SecondsFraction> TimesOf(const NamedTable& statistics, const char* field) {
  std::vector<SecondsFraction> times;
  for (std::uint32_t record = 0; record < statistics.RowCount(); ++record) {
    // Set to 0 for each record, so a cell of another type is dropped by the same test as a zero
    // time.
    std::uint64_t time = 0;
    statistics.GetNamedValue(record, field).GetTime(&time);
    if (time != 0) times.push_back(FileTimeToSecondsFraction(time));
  }
  return times;
}

// The bounds span all traces together. Data from 100 to 200 and from 150 to 400 turns a request
// for 50 to 300 into 100 to 300. A request that lies past the data comes out reversed: 500 to 600
// becomes 500 to 400.
ExportRange Narrowed(ExportRange range, const NamedTable& statistics) {
  constexpr const char* kFirstTime = "First Time";
  constexpr const char* kLastTime = "Last Time";
  if (statistics.FindColumn(kFirstTime) < 0 || statistics.FindColumn(kLastTime) < 0) return range;

  if (const auto times = TimesOf(statistics, kFirstTime); !times.empty()) {
    range.start = std::max(range.start, std::ranges::min(times));
  }
  if (const auto times = TimesOf(statistics, kLastTime); !times.empty()) {
    const SecondsFraction last = std::ranges::max(times);
    // An open end has nothing to compare, so it simply becomes the last stored time.
    range.end = range.end.IsNoTime() ? last : std::min(range.end, last);
  }
  return range;
}

double CountGridSteps(const ExportRange& range, double interval) {
  // Without an interval there is nothing to divide by, and one row is assumed.
  if (interval == 0) return 1;
  SecondsFraction length{range.end.seconds - range.start.seconds,
                         range.end.fraction - range.start.fraction};
  NormalizeSecondsFraction(length);
  // Both ends of a closed range count. From 10 to 20 with an interval of 3 there are 3 whole
  // steps, and so 4 points: 10, 13, 16 and 19.
  return std::trunc((length.seconds + length.fraction) / interval) + (range.end.IsNoTime() ? 0 : 1);
}

double EstimateRows(Editor& editor, const TemplateRequest& request, IZeltoODBCHistorical& database,
                    ExportPlan& plan) {
  if (request.options.mode != Interpolation::kRaw) {
    return CountGridSteps(plan.range, request.options.interval);
  }
  // Made inside the plan, not as a local, so that the trace stays open after the count.
  SessionTrace& first = plan.counted.emplace(database, request.traces.front(), editor.progress());
  // A malformed name has no trace to ask and counts as 1, while a trace that cannot give an
  // estimate counts as 0.
  return first.accepted() ? first.CountPoints(plan.range.ToQueryRange()) : 1;
}

}  // namespace

ExportPlan initExportVariables(Editor& editor, const TemplateRequest& request,
                               IZeltoODBCHistorical& database) {
  ExportPlan plan;
  SetDateAndTime(plan.variables, "creationDate", "creationTime",
                 FileTimeToSecondsFraction(CurrentFileTime()));
  SetRequestVariables(plan.variables, request);

  plan.range = request.range;
  if (const std::optional<NamedTable> statistics = AskStatistics(editor, request)) {
    plan.range = Narrowed(plan.range, *statistics);
    // EstimateRows reads `plan.range`, so the narrowing has to come first. A fine grid can exceed
    // 32 bits: 100,000,000 seconds at 0.001 make about 10^11 steps, which are held at
    // 2,147,483,647.
    plan.rows = SaturateCast<std::int32_t>(EstimateRows(editor, request, database, plan));
  }
  plan.variables.setVariable("rows", NumberText(plan.rows));
  SetDateAndTime(plan.variables, "startDate", "startTime", plan.range.start);
  SetDateAndTime(plan.variables, "endDate", "endTime", plan.range.end);
  return plan;
}

}  // namespace jxhist
