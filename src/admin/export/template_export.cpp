#include "admin/export/template_export.h"

#include <cstdint>
#include <vector>

#include "admin/export/export_reader.h"
#include "admin/export/export_variables.h"
#include "admin/export/prepare_export.h"
#include "admin/export/row_template.h"

namespace jxhist {
namespace {

constexpr std::uint64_t kRowsPerReport = 100;

// A trace that cannot be read has a reader without points. None at all if a cancel ended a wait.
std::vector<ExportReader> QueryTraces(IZeltoODBCHistorical& database,
                                      const TemplateRequest& request, const QueryRange& range,
                                      const ProgressReporter& progress) {
  std::vector<ExportReader> readers;
  readers.reserve(request.traces.size());
  for (const std::u16string& name : request.traces) readers.emplace_back(database, name, progress);
  const QueryOptions options = request.TraceQueryOptions();
  for (ExportReader& reader : readers) {
    if (reader.Query(range, options) == E_ABORT && progress.cancelled()) return {};
  }
  return readers;
}

// The row takes the time of the last trace that gives a point. False once none does.
bool ReadRow(std::vector<ExportReader>& readers, Row& row) {
  bool any = false;
  for (std::size_t index = 0; index < readers.size(); ++index) {
    SessionTrace::Point& point = row.points[index];
    if (readers[index].Next(point)) {
      row.time = point.time;
      any = true;
    } else {
      point.value.Clear();
    }
  }
  return any;
}

void writeRows(const TemplateRequest& request, const PreparedExport& target, const ExportPlan& plan,
               ProgressReporter& progress) {
  std::vector<ExportReader> readers =
      QueryTraces(*target.database, request, plan.range.ToQueryRange(), progress);
  RowTemplate row_template(request.row_template, plan.variables,
                           static_cast<std::uint32_t>(readers.size()));
  Row row{.points = std::vector<SessionTrace::Point>(readers.size())};
  while (ReadRow(readers, row)) {
    WriteOrThrow(*target.file, row_template.Expand(row));
    if (++row.number % kRowsPerReport == 0) {
      progress.ReportProgress(static_cast<std::int64_t>(row.number), plan.rows);
    }
    if (progress.cancelled()) return;
  }
}

void writeHeader(const TemplateRequest& request, OutputFile& file, const VariableMap& variables) {
  WriteOrThrow(file, variables.expand(request.header_template.c_str()));
}

void writeFooter(const TemplateRequest& request, OutputFile& file, const VariableMap& variables) {
  WriteOrThrow(file, variables.expand(request.footer_template.c_str()));
}

}  // namespace

HRESULT Keldrin4Export(Editor& editor, const NamedTable* table) {
  ProgressReporter& progress = editor.progress();
  const CancelScope cancel_scope(progress);

  progress.ReportProgress(0, 1, u"Preparing to export...");
  const TemplateRequest request = TemplateRequest::Read(table);
  const PreparedExport target = prepareExport(editor, request);

  progress.ReportProgress(0, 1, u"Initializeing variables...");
  const ExportPlan plan = initExportVariables(editor, request, *target.database);

  progress.ReportProgress(0, plan.rows, u"Writing header...");
  writeHeader(request, *target.file, plan.variables);
  progress.ReportProgress(0, plan.rows, u"Writing rows...");
  writeRows(request, target, plan, progress);
  progress.ReportProgress(plan.rows, plan.rows, u"Writing footer...");
  writeFooter(request, *target.file, plan.variables);

  CloseOrThrow(*target.file);
  progress.ReportProgress(plan.rows, plan.rows, u"Operation complete.", ProgressState::kEnded);
  return S_OK;
}

}  // namespace jxhist
