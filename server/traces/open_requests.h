#pragma once

#include "server/request.h"

namespace keldrin {

void HandleOpenTraces(Request& request);

}  // namespace keldrin
