#pragma once

#include "server/request.h"

// Copying traces into another database, step by step.
namespace keldrin {

void HandleArchiveStart(Request& request);
void HandleArchiveStep(Request& request);
void HandleArchiveStop(Request& request);

}  // namespace keldrin
