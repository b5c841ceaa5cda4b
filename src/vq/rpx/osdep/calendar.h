#pragma once

#include <ctime>

#include "jxhist/abs_time.h"

// The calendar records of absolute times. Each throws OutOfRange outside the years 1601 to 9999.

namespace vq::rpx::osdep {

// Both cut off the fraction of the second. The local time is that of the zone's present offset.
std::tm AbsTimeToUtcSystemTime(const AbsTime& time);
std::tm AbsTimeToLocalSystemTime(const AbsTime& time);

// From 1970 to 2038, the local time that clocks showed at that instant, rounded to the nearest
// second if asked. Outside those years it is AbsTimeToLocalSystemTime.
std::tm AbsTimeToLocalTm(const AbsTime& time, bool round_to_nearest);

}  // namespace vq::rpx::osdep
