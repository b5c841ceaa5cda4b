#include "admin/editor/keldrin_edit.h"

#include "admin/alarms/alarm_archive.h"
#include "admin/browse/zelto_browser.h"
#include "admin/editor/compaction.h"
#include "admin/editor/maintenance.h"
#include "admin/editor/statistics.h"
#include "admin/editor/trace_archive.h"
#include "admin/export/alarm_export.h"
#include "admin/export/quorin_export.h"
#include "admin/export/template_export.h"
#include "values/boundary.h"
#include "values/create_object.h"

namespace jxhist {

HRESULT KeldrinEdit::Initialize(std::u16string_view server, std::u16string_view database,
                                IKeldrinEditCallback* callback) {
  if (server.empty() || database.empty()) return E_INVALIDARG;
  editor_ = std::make_unique<Editor>(server, database, callback);
  return S_OK;
}

HRESULT KeldrinEdit::Archive(NamedTable* request) {
  return NoThrow([&] { return jxhist::Archive(*editor_, request); });
}

HRESULT KeldrinEdit::Keldrin4Export(NamedTable* request) {
  return NoThrow([&] { return jxhist::Keldrin4Export(*editor_, request); });
}

void KeldrinEdit::Cancel() { editor_->progress().Cancel(); }

HRESULT KeldrinEdit::DeleteTraces(NamedTable* request) {
  return NoThrow([&] { return jxhist::DeleteTraces(*editor_, request); });
}

HRESULT KeldrinEdit::DeleteDatabase() {
  return NoThrow([&] { return jxhist::DeleteDatabase(*editor_); });
}

HRESULT KeldrinEdit::CompactDatabase() {
  return NoThrow([&] { return jxhist::CompactDatabase(*editor_); });
}

HRESULT KeldrinEdit::TraceNames(NamedTable* result) {
  return NoThrow([&] { return jxhist::TraceNames(*editor_, result); });
}

HRESULT KeldrinEdit::RenameTraces(NamedTable* request) {
  return NoThrow([&] { return jxhist::RenameTraces(*editor_, request); });
}

HRESULT KeldrinEdit::DBStatistics(NamedTable* result) {
  return NoThrow([&] { return jxhist::DBStatistics(*editor_, result); });
}

HRESULT KeldrinEdit::TraceStatistics(NamedTable* request, NamedTable* response) {
  return NoThrow([&] { return jxhist::TraceStatistics(*editor_, request, response); });
}

HRESULT KeldrinEdit::CreateBrowser(IUnknown* context, IZeltoBrowser** browser) {
  return CreateObject<ZeltoBrowser>(browser, context, this, *editor_);
}

HRESULT KeldrinEdit::ArchiveAlarms(NamedTable* request) {
  return NoThrow([&] { return jxhist::ArchiveAlarms(*editor_, request); });
}

HRESULT KeldrinEdit::ExportAlarms(NamedTable* request) {
  return NoThrow([&] { return jxhist::ExportAlarms(*editor_, request); });
}

HRESULT KeldrinEdit::Keldrin4QuorinExport(NamedTable* request) {
  return NoThrow([&] { return jxhist::Keldrin4QuorinExport(*editor_, request); });
}

}  // namespace jxhist
