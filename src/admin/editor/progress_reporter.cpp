#include "admin/editor/progress_reporter.h"

#include <iomanip>
#include <locale>
#include <sstream>

#include "values/boundary.h"
#include "values/text.h"

namespace jxhist {
namespace {

void SetCounts(NamedTable& table, std::int64_t complete, std::int64_t total) {
  table.SetNamedValue(0, kCompleteField, VarData::FromDouble(static_cast<double>(complete)));
  table.SetNamedValue(0, kTotalField, VarData::FromDouble(static_cast<double>(total)));
}

void SetDescription(NamedTable& table, const std::u16string& description) {
  table.SetNamedValue(0, kDescriptionField, VarData(description.c_str()));
}

}  // namespace

void ProgressReporter::ReportProgress(std::int64_t complete, std::int64_t total,
                                      const std::u16string& description, ProgressState state) {
  if (!callback_) return;
  Refill(complete, total);
  SetDescription(table_, description);
  Deliver(state, table_);
}

void ProgressReporter::ReportProgress(std::int64_t complete, std::int64_t total,
                                      ProgressState state) {
  if (!callback_) return;
  Refill(complete, total);
  Deliver(state, table_);
}

void ProgressReporter::ReportRun(const std::u16string& description, std::int64_t complete,
                                 std::int64_t total, ProgressState state) {
  if (!callback_) return;
  NamedTable table(kProgressFormat);
  SetDescription(table, description);
  SetCounts(table, complete, total);
  Deliver(state, table);
}

HRESULT ProgressReporter::Deliver(ProgressState state, NamedTable& table) noexcept {
  return callback_ ? NoThrow([&] { return callback_->Progress(state, &table); }) : S_OK;
}

void ProgressReporter::Refill(std::int64_t complete, std::int64_t total) {
  // The application has had the table, and may have changed it.
  table_.SetHeader(kProgressFormat);
  SetCounts(table_, complete, total);
}

std::u16string ResultDigits(HRESULT result, int digits) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::hex << std::setfill('0') << std::setw(digits) << static_cast<std::uint32_t>(result);
  return FromUtf8(text.str());
}

}  // namespace jxhist
