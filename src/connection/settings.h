#pragma once

#include <chrono>
#include <cstdint>

// The settings in section [Keldrin] of zelto.ini. Any thread may ask for them.
namespace jxhist {

// These are read at the first call and kept for the life of the process, so they are cheap enough
// to ask for with every value.

// How many items a logger or an events object may queue.
std::uint32_t GetMaxQueueSize();
// Whether trace loggers queue values for the logging thread instead of encoding them at once.
bool GetUseTwoBuffers();

// These read the file at each call.

// The time between two passes of the logging thread.
std::chrono::milliseconds GetLogPeriod();
// The time between two full flushes.
std::chrono::milliseconds GetSlowLogPeriod();
// Whether the diagnostics log is wanted.
bool GetDiagnostics();

}  // namespace jxhist
