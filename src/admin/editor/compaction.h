#pragma once

#include "admin/editor/editor.h"

namespace jxhist {

// Repeats the server's step until one gives no page back, one fails or the application cancels.
HRESULT CompactDatabase(Editor& editor);

}  // namespace jxhist
