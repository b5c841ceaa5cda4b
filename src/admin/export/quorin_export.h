#pragma once

#include "admin/editor/editor.h"

namespace jxhist {

// Writes traces, one after the other, to binary channel files, and describes them in a header file.
// A failure is thrown. The files stay, and the header then lists the traces that were completed.
HRESULT Keldrin4QuorinExport(Editor& editor, const NamedTable* table);

}  // namespace jxhist
