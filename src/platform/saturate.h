#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace jxhist {

// `value` truncated toward zero. What lies outside the range of `T` gives the nearer bound, and NaN
// gives zero, where a plain cast would be undefined.
template <std::integral T>
T SaturateCast(double value) {
  using Limits = std::numeric_limits<T>;
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(Limits::min())) return Limits::min();
  if (value >= static_cast<double>(Limits::max())) return Limits::max();
  return static_cast<T>(value);
}

}  // namespace jxhist
