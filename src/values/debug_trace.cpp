#include "values/debug_trace.h"

namespace jxhist {

void DebugTrace(const char* /*format*/, ...) {}

}  // namespace jxhist
