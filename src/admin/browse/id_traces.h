#pragma once

#include <string>

#include "admin/browse/folder_entry.h"
#include "admin/editor/editor.h"

namespace jxhist {

// Reads the whole ID trace `name`, and then appends one entry for each ID, in ascending order. If
// the trace cannot be read to its end nothing is appended; an empty one is ZELTO_E_NO_MORE_DATA.
HRESULT RetrieveIDTraces(Editor& editor, const std::u16string& name, Listing& items);

}  // namespace jxhist
