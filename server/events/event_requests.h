/*
 * Declares the handler that stores flushed events and answers their queries.
 */
#pragma once

#include "server/request.h"

namespace keldrin {

void HandleFlushEvents(Request& request);

}  // namespace keldrin
