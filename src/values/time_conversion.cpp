/*
 * Converts times by way of unsigned 64-bit counts, to which the epochs are added or from which
 * they are subtracted. Doubles appear only at the edges, where ToCount and NanosecondsToDays
 * control how precision is lost.
 */
#include "values/time_conversion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "platform/saturate.h"

namespace jxhist {
namespace {

// `value` truncated toward zero, in two's complement so that sums wrap around.
std::uint64_t ToCount(double value) {
  // Converting a negative double straight to an unsigned type is undefined, so it goes through
  // int64: -1 becomes 2^64 - 1, and adding that takes one away.
  if (value < 0) return static_cast<std::uint64_t>(SaturateCast<std::int64_t>(value));
  return SaturateCast<std::uint64_t>(value);
}

}  // namespace

double NanosecondsToDays(std::uint64_t nanoseconds) {
  const int width = static_cast<int>(std::bit_width(nanoseconds));
  const int excess = std::max(0, width - std::numeric_limits<double>::digits);
  // Shifting out and back clears the bits beyond 53, so the cast is exact: 2^53 + 3 becomes 2^53 +
  // 2, where a plain cast would round to 2^53 + 4.
  return static_cast<double>(nanoseconds >> excess << excess) / kNanosecondsPerDay;
}

std::uint64_t OleDateToFileTime(double days) {
  return ToCount(days * kNanosecondsPerDay) / kNanosecondsPerTick + kOleEpochFileTime;
}

double FileTimeToOleDate(std::uint64_t file_time) {
  return NanosecondsToDays((file_time - kOleEpochFileTime) * kNanosecondsPerTick);
}

std::uint64_t SecondsFractionToFileTime(const SecondsFraction& time) {
  return ToCount(time.seconds) * kTicksPerSecond + ToCount(time.fraction * kTicksPerSecond + 0.5) +
         kEpoch1904FileTime;
}

SecondsFraction FileTimeToSecondsFraction(std::uint64_t file_time) {
  const auto ticks = static_cast<std::int64_t>(file_time - kEpoch1904FileTime);
  // Division truncates toward zero, so before 1904 both parts come out negative or zero.
  const std::int64_t seconds = ticks / kTicksPerSecond;
  return {static_cast<double>(seconds),
          static_cast<double>(ticks % kTicksPerSecond) / kTicksPerSecond};
}

void NormalizeSecondsFraction(SecondsFraction& time) {
  const auto move_into_seconds = [&time](double whole) {
    time.seconds += whole;
    time.fraction -= whole;
  };
  // After this step the fraction is not negative: {-3, 1.5} becomes {-2, 0.5}, and the last step
  // makes that {-1, -0.5}.
  if (std::abs(time.fraction) >= 1) move_into_seconds(std::floor(time.fraction));
  if (time.seconds > 0 && time.fraction < 0) move_into_seconds(-1);
  if (time.seconds < 0 && time.fraction > 0) move_into_seconds(1);
}

}  // namespace jxhist
