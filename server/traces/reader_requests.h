#pragma once

#include "server/request.h"

// The requests that read a trace. One that is not stored reads as empty.
namespace keldrin {

void HandleGetInfo(Request& request);
void HandleEnumerateMetablocks(Request& request);
void HandleRefreshMetablocks(Request& request);
void HandleGetPage(Request& request);
void HandleTraceNames(Request& request);

}  // namespace keldrin
