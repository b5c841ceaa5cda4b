#pragma once

#include "server/request.h"

// Deleting, renaming and compacting.
namespace keldrin {

void HandleDeleteTraces(Request& request);
void HandleRenameTraces(Request& request);
void HandleDeleteDatabase(Request& request);
void HandleCompactStep(Request& request);

}  // namespace keldrin
