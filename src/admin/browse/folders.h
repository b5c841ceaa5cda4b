#pragma once

#include <string_view>

#include "admin/browse/folder_entry.h"
#include "admin/editor/editor.h"

namespace jxhist {

// Each asks the server about a folder, expands ID traces and replaces `items` by the listing. A
// failure, whether it is returned or thrown, leaves `items` as it was.

// What is directly in the folder.
HRESULT SetCurrentFolder(Editor& editor, std::u16string_view path, Listing& items);
// The traces at or below it.
HRESULT SetCurrentFolderToLeaf(Editor& editor, std::u16string_view path, Listing& items);

}  // namespace jxhist
