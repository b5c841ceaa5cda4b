#pragma once

#include "admin/editor/editor.h"

namespace jxhist {

// Writes the selected alarms and events to a comma-separated file. A failure before the query has
// started is thrown, and is not reported.
HRESULT ExportAlarms(Editor& editor, const NamedTable* request);

}  // namespace jxhist
