#pragma once

#include "admin/editor/editor.h"

namespace jxhist {

// The server does the copying. This starts its run, drives it step by step and stops it.
HRESULT Archive(Editor& editor, const NamedTable* request);

}  // namespace jxhist
