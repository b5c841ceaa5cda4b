/*
 * Converts between seconds in a double and the 128-bit fixed-point time by scaling with a power of
 * two.
 */
#include "values/abs_time_conversion.h"

#include <cmath>

#include "vq/rpx/abs_time_bits.h"

namespace jxhist {

using vq::rpx::AbsTime;
using vq::rpx::kFractionBits;

AbsTime DoubleToAbsTime(double seconds) {
  constexpr double kRange = 0x1p63;
  const bool negative = std::signbit(seconds);
  const double magnitude = std::abs(seconds);
  // Values that the integer cast cannot take are caught first. The limit itself is included, so
  // -2^63 gives Minimum and 2^63 gives Maximum.
  if (std::isnan(seconds) || magnitude >= kRange) {
    return negative ? AbsTime::Minimum : AbsTime::Maximum;
  }
  const auto bits = static_cast<vq::rpx::Uint128>(std::ldexp(magnitude, kFractionBits));
  return vq::rpx::FromMagnitude(bits, negative);
}

double AbsTimeToDouble(const AbsTime& time) {
  return std::ldexp(static_cast<double>(vq::rpx::ToSignedBits(time)), -kFractionBits);
}

}  // namespace jxhist
