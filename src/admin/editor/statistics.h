#pragma once

#include "admin/editor/editor.h"

namespace jxhist {

// The questions about a database. Each answer replaces the table that is passed last.
HRESULT TraceStatistics(Editor& editor, const NamedTable* request, NamedTable* response);
HRESULT DBStatistics(Editor& editor, NamedTable* statistics);
HRESULT TraceNames(Editor& editor, NamedTable* names);

}  // namespace jxhist
