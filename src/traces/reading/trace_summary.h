#pragma once

#include <cstdint>

#include "jxhist/result.h"

namespace jxhist {

class TracePages;

// Counts the records of the runs that reach into a range. An `end` of 0 is the latest data; with
// that, an empty trace has a count of 0, and with any other it is ZELTO_E_NO_MORE_DATA.
HRESULT CountPoints(TracePages& pages, std::uint64_t start, std::uint64_t end,
                    std::uint32_t* count);

// The stepped flag and the VarTag of the last value in the page being written.
// Both are 0 for an empty trace.
HRESULT GetLastValue(TracePages& pages, std::uint32_t* flag, std::uint32_t* tag);

}  // namespace jxhist
