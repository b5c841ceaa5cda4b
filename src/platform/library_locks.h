#pragma once

#include <cstdint>

#include "platform/critical_section.h"

namespace jxhist {

// The three process-wide locks. They need no constructor at run time, so they exist from the moment
// the library is loaded. StartupLock is taken before GlobalsLock; LibraryLock is a leaf.

// Serialises ZeltoTraceStartup and ZeltoTraceCleanup.
inline constinit CriticalSection StartupLock;
// Guards the process-wide objects and the counts of their users.
inline constinit CriticalSection GlobalsLock;
// Guards the counters of LockedIncrement and LockedDecrement. Nothing is called under it.
inline constinit CriticalSection LibraryLock;

// Each changes the counter by one and returns its new value.
std::uint32_t LockedIncrement(std::uint32_t* counter);
std::uint32_t LockedDecrement(std::uint32_t* counter);

// A new, non-zero number by which the server can name an object of this process.
std::uint32_t NewObjectId();

}  // namespace jxhist
