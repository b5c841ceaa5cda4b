#include "admin/export/prepare_export.h"

#include "sessions/session.h"
#include "values/exception.h"

namespace jxhist {

ComPtr<IZeltoDirectHistorical> OpenHistorical(const Editor& editor, const char* place) {
  const auto session = MakeCom<ZeltoDirectSession>();
  ComPtr<IZeltoDirectHistorical> database;
  const HRESULT result =
      session->OpenHistorical(editor.server().c_str(), editor.database().c_str(), database.Put());
  if (Failed(result)) throw Exception(place, result);
  return database;
}

PreparedExport prepareExport(const Editor& editor, const ExportRequest& request) {
  PreparedExport prepared;
  prepared.database = OpenHistorical(editor, request.place.c_str());
  prepared.file = std::make_unique<OutputFile>(request.destination.c_str(), "w+t");
  if (prepared.file->IsOpen() == nullptr) throw Exception(request.place.c_str(), E_FAIL);
  return prepared;
}

void WriteOrThrow(OutputFile& file, std::string_view text) {
  if (!file.WriteString(text)) throw Exception("OutputFile::WriteString", E_FAIL);
}

void CloseOrThrow(OutputFile& file) {
  if (!file.Close()) throw Exception("OutputFile::Close", E_FAIL);
}

}  // namespace jxhist
