#pragma once

#include "admin/editor/editor.h"

namespace jxhist {

// Copies the selected alarms and events into another database, which may be on another server. If
// asked to, it deletes them here once the other has stored every one.
HRESULT ArchiveAlarms(Editor& editor, const NamedTable* request);

}  // namespace jxhist
