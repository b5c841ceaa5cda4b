#pragma once

#include "server/request.h"

// The requests that change a trace, or lead up to that. Each but the last makes its handle the
// trace's writer, and is refused if the trace has another.
namespace keldrin {

void HandleRequestWritePermissions(Request& request);
void HandleSetInfo(Request& request);
void HandleGetFirstLoggingPage(Request& request);
void HandleFlushPage(Request& request);
void HandleReleaseWriter(Request& request);

}  // namespace keldrin
