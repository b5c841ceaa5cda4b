#include "admin/editor/maintenance.h"

#include "admin/editor/tables.h"

namespace jxhist {

HRESULT DeleteTraces(Editor& editor, const NamedTable* request) {
  const HRESULT checked = editor.CheckServerVersion(u"DeleteTrace is not supported for %s.");
  if (checked != S_OK) return checked;
  if (HasFormat(request, "DeleteTracesByID")) return E_NOTIMPL;
  if (!HasFormat(request, "DeleteTracesByURL")) return E_INVALIDARG;
  return editor.transport().SendRequest(RequestCode::kDeleteTraces, *request).result();
}

HRESULT DeleteDatabase(Editor& editor) {
  const HRESULT checked = editor.CheckServerVersion(u"Delete database is not supported for %s.");
  if (checked != S_OK) return checked;
  return editor.transport().SendRequest(RequestCode::kDeleteDatabase).result();
}

HRESULT RenameTraces(Editor& editor, const NamedTable* request) {
  const HRESULT checked = editor.CheckServerVersion(u"Rename trace is not supported for %s.");
  if (checked != S_OK) return checked;
  if (!HasFormat(request, "RenameTraces")) return E_INVALIDARG;
  return editor.transport().SendRequest(RequestCode::kRenameTraces, *request).result();
}

}  // namespace jxhist
