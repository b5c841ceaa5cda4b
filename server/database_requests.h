/*
 * Declares the handlers that open databases, release them and report the version.
 */
#pragma once

#include "server/request.h"

namespace keldrin {

void HandleOpenDataBase(Request& request);
void HandleReleaseDataBase(Request& request);
void HandleServerVersion(Request& request);

}  // namespace keldrin
