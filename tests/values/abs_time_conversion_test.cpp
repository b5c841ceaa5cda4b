/*
 * Checks that converting between seconds in a double and the four 32-bit words of AbsTime loses
 * nothing in range and saturates outside it.
 */
#include "values/abs_time_conversion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace jxhist {
namespace {

using vq::rpx::AbsTime;

TEST(AbsTimeConversion, KeepsEveryBitInRange) {
  EXPECT_EQ(DoubleToAbsTime(1.5), AbsTime(0, 1, 0x80000000, 0));
  // -1.5 is stored as -2 whole seconds plus a fraction of 0.5, so the fraction counts upwards even
  // below zero.
  EXPECT_EQ(DoubleToAbsTime(-1.5), AbsTime(0xFFFFFFFF, 0xFFFFFFFE, 0x80000000, 0));
  EXPECT_EQ(DoubleToAbsTime(-0x1p-65), AbsTime(0));
  for (const double seconds : {0.0, -0x1p-64, 3'800'000'000.123, -0x1p63, 0x1p63 - 1024}) {
    EXPECT_EQ(AbsTimeToDouble(DoubleToAbsTime(seconds)), seconds);
  }
}

TEST(AbsTimeConversion, SaturatesBySign) {
  // Negating NaN flips just its sign bit, which no comparison can see, so the conversion has to
  // look at that bit to choose Minimum.
  for (const double seconds : {0x1p63, 1e300, HUGE_VAL, std::nan("")}) {
    EXPECT_EQ(DoubleToAbsTime(seconds), AbsTime::Maximum) << seconds;
    EXPECT_EQ(DoubleToAbsTime(-seconds), AbsTime::Minimum) << seconds;
  }
}

}  // namespace
}  // namespace jxhist
