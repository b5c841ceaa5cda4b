#pragma once

#include "server/request.h"

namespace keldrin {

// Runs the handler of a request, and sends its reply or an error reply.
void Dispatch(Request& request);

}  // namespace keldrin
