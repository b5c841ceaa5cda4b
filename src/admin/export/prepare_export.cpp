/*
 * Opens what an export needs and turns failures to open, write or close into exceptions.
 */
#include "admin/export/prepare_export.h"

#include "admin/editor/session_trace.h"
#include "values/exception.h"

namespace jxhist {

PreparedExport prepareExport(const Editor& editor, const ExportRequest& request) {
  PreparedExport prepared;
  prepared.database = OpenHistorical(editor, request.place.c_str());
  // Opening with "w+t" empties an existing file, so it comes after the database, whose failure
  // throws first.
  prepared.file = std::make_unique<OutputFile>(request.destination.c_str(), "w+t");
  if (prepared.file->IsOpen() == nullptr) throw Exception(request.place.c_str(), E_FAIL);
  return prepared;
}

void WriteOrThrow(OutputFile& file, std::string_view text) {
  if (!file.WriteString(text)) throw Exception("OutputFile::WriteString", E_FAIL);
}

void CloseOrThrow(OutputFile& file) {
  // Buffered text can fail to reach the disk as late as this.
  if (!file.Close()) throw Exception("OutputFile::Close", E_FAIL);
}

}  // namespace jxhist
