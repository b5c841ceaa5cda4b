#pragma once

#include "admin/editor/editor.h"

namespace jxhist {

// The changes that take one request each. The fields of their tables are the server's to read.
HRESULT DeleteTraces(Editor& editor, const NamedTable* request);
HRESULT DeleteDatabase(Editor& editor);
HRESULT RenameTraces(Editor& editor, const NamedTable* request);

}  // namespace jxhist
