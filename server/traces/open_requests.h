#pragma once

#include "server/request.h"

namespace keldrin {

void HandleOpenTrace(Request& request);
void HandleOpenTraces(Request& request);
void HandleReleaseTrace(Request& request);

}  // namespace keldrin
