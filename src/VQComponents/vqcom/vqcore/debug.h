#pragma once

#include <source_location>

namespace jxhist {

// The hook that hears of a programming error. Returns whether the program must stop, which in this
// library it always must.
bool VQAssertFailed(const char* file, int line);

// Stops at a breakpoint unless `condition` holds. Never used on what outside bytes decide.
void VQAssert(bool condition, const std::source_location& site = std::source_location::current());

// The components' debug output. The library has no sink for it, so the text is not even formatted.
template <typename... Args>
void VQDebugPrint(const char* /*format*/, const Args&... /*args*/) {}

}  // namespace jxhist
