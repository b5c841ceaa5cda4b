#pragma once

#include <memory>
#include <string_view>

#include "admin/editor/editor.h"
#include "admin/export/export_request.h"
#include "jxhist/com_ptr.h"
#include "jxhist/session.h"
#include "values/output_file.h"

// Every failure here is an Exception.

namespace jxhist {

struct PreparedExport {
  ComPtr<IZeltoDirectHistorical> database;
  // The destination, as an empty text file.
  std::unique_ptr<OutputFile> file;
};

// Read the whole request first, so that a bad one leaves an existing file alone. So does a database
// that cannot be opened.
PreparedExport prepareExport(const Editor& editor, const ExportRequest& request);

// E_FAIL if anything is lost, as on a full disk.
void WriteOrThrow(OutputFile& file, std::string_view text);
void CloseOrThrow(OutputFile& file);

}  // namespace jxhist
