#pragma once

#include "admin/editor/editor.h"

namespace jxhist {

// Writes traces to one text file: a header, a row for each point or step of the grid, and a footer,
// each laid out by a template. A failure is thrown, and leaves the file with what it has by then.
HRESULT Keldrin4Export(Editor& editor, const NamedTable* table);

}  // namespace jxhist
