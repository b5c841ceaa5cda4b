#pragma once

#include "server/request.h"

// Listing the folders that the names of the traces make up.
namespace keldrin {

void HandleSetCurrentFolder(Request& request);
void HandleSetCurrentFolderToLeaf(Request& request);

}  // namespace keldrin
