#pragma once

#include "jxhist/abs_time.h"

namespace jxhist {

// The time `seconds` after the start of 1904, cut toward zero at 2^-64 s. A number out of range, an
// infinity or a NaN gives the least or the greatest time, according to its sign.
vq::rpx::AbsTime DoubleToAbsTime(double seconds);

// The seconds since the start of 1904, as the nearest double.
double AbsTimeToDouble(const vq::rpx::AbsTime& time);

}  // namespace jxhist
