#pragma once

#include "server/request.h"

// What a database and its traces hold.
namespace keldrin {

void HandleTraceStatistics(Request& request);
void HandleDBStatistics(Request& request);

}  // namespace keldrin
