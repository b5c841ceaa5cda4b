#pragma once

#include <cstdint>

namespace jxhist {

// Whether a query's range means anything: its end is not before its start, or is 0, which stands
// for the latest data.
constexpr bool IsQueryRange(std::uint64_t start, std::uint64_t end) {
  return end == 0 || end >= start;
}

}  // namespace jxhist
