#pragma once

#include "jxhist/api.h"

namespace jxhist {

/// Starts the library and its threads. Call it before creating any object; until then the factories
/// fail with E_UNEXPECTED. They also do if the system had no memory or threads to start it with.
///
/// Any thread may call it. Calls nest: each needs one ZeltoTraceCleanup.
extern "C" JXHIST_API void ZeltoTraceStartup() noexcept;

/// Undoes one ZeltoTraceStartup; without one it does nothing. The last call waits, for as long as
/// it takes, until every object that reaches a server has been released, queries and enumerators
/// included, and returns when the library's threads have ended. So never make that call from a
/// callback. The library can be started again.
extern "C" JXHIST_API void ZeltoTraceCleanup() noexcept;

}  // namespace jxhist
