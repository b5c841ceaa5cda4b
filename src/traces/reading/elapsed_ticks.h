#pragma once

#include <concepts>
#include <cstdint>

namespace jxhist {

// The ticks from `from` to `to`, which is not before it, as a double. The times are subtracted
// first: a double holds a present-day time only to 16 ticks, which would move a value that is
// interpolated on it by as much of its slope. Unsigned, the difference always fits.
template <std::integral Time>
double ElapsedTicks(Time from, Time to) {
  return static_cast<double>(static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from));
}

}  // namespace jxhist
