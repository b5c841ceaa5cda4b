#pragma once

namespace jxhist {

// Marks the entry to a method, with a printf format and its arguments. It prints nothing: it is the
// one place at which a debugger can watch all of those methods.
[[gnu::format(printf, 1, 2)]] void DebugTrace(const char* format, ...);

}  // namespace jxhist
