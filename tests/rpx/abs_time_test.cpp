#include "jxhist/abs_time.h"

#include <gtest/gtest.h>

#include "values/abs_time_conversion.h"

namespace vq::rpx {
namespace {

constexpr std::uint32_t kOnes = 0xFFFFFFFF;
constexpr AbsTime kStep(0, 0, 0, 1);

AbsTime Seconds(double seconds) { return jxhist::DoubleToAbsTime(seconds); }
AbsTime Product(AbsTime a, const AbsTime& b) { return a *= b; }
AbsTime Quotient(AbsTime a, const AbsTime& b) { return a /= b; }

TEST(AbsTime, IsOneSignedNumber) {
  EXPECT_EQ(AbsTime(-1), AbsTime(kOnes, kOnes, 0, 0));
  EXPECT_EQ(AbsTime(kOnes), AbsTime(0, kOnes, 0, 0));
  EXPECT_EQ(AbsTime(0) - kStep, AbsTime(kOnes, kOnes, kOnes, kOnes));
  EXPECT_EQ(AbsTime(AbsTime::Maximum) += kStep, AbsTime::Minimum);
  EXPECT_LT(AbsTime(-1), kStep);
  EXPECT_LT(AbsTime(0, 0, kOnes, kOnes), AbsTime(1));
  EXPECT_EQ(AbsTime(-3).Shift(-1, true), Seconds(-1.5));
  EXPECT_EQ(AbsTime(-1).Shift(-64, false), AbsTime(0, 0, kOnes, kOnes));
  EXPECT_EQ(kStep << 65, AbsTime(2));
  EXPECT_EQ(Seconds(-2.25).WholeSeconds(), -2);
  EXPECT_EQ(Seconds(-2.25).FractionAsDouble(), 0.25);
}

TEST(AbsTime, ProductsRoundAndQuotientsTruncate) {
  EXPECT_EQ(Product(Seconds(-2.25), Seconds(1.5)), Seconds(-3.375));
  EXPECT_EQ(Product(kStep, Seconds(-0.5)), AbsTime(0) - kStep);
  EXPECT_EQ(Product(kStep, Seconds(0.49)), AbsTime(0));
  EXPECT_EQ(Quotient(AbsTime(-2), AbsTime(3)), AbsTime(0) - AbsTime(0, 0, 0xAAAAAAAA, 0xAAAAAAAA));
  EXPECT_EQ(Quotient(AbsTime::Maximum, AbsTime::Minimum), AbsTime(kOnes, kOnes, 0, 1));
  EXPECT_EQ(AbsTime(-2) % AbsTime(3), AbsTime(0) - (kStep << 1));
}

TEST(AbsTime, RoundsByMode) {
  using enum Rounding;
  const struct {
    Rounding mode;
    double value;
    std::int64_t count;
    TimeStatus status = kTimeOk;
  } cases[] = {
      {kNearest, 2.5, 2},
      {kNearest, 3.5, 4},
      {kNearest, -2.5, -2},
      {kNearest, -3.5, -4},
      {kNearest, 2.500001, 3},
      {kTowardZero, 2.7, 2},
      {kTowardZero, -0.3, 0},
      {kCeiling, 2.1, 3},
      {kCeiling, -2.7, -2},
      {kFloor, 2.7, 2},
      {kFloor, -0.3, -1},
      {kFloor, -2, -2},
      {kNearest, -0.3, 0, kTimeOverflow},
      {kCeiling, -0.3, 0, kTimeOverflow},
      {Rounding{9}, 2.7, 2, kTimeUnsupported},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in mode " << static_cast<int>(c.mode));
    TimeStatus status = kTimeOk;
    EXPECT_EQ(Seconds(c.value).ToUnitCount(TimeUnit::kSecond, c.mode, &status), c.count);
    EXPECT_EQ(status, c.status);
  }
}

TEST(AbsTime, CountsUnitsSinceAnEpoch) {
  using enum Epoch;
  using enum TimeUnit;
  const struct {
    AbsTime time;
    Epoch epoch;
    TimeUnit unit;
    std::int64_t count;
    TimeStatus status = kTimeOk;
  } cases[] = {
      {AbsTime(0), kYear1601, kFileTimeTick, 95'616'288'000'000'000},
      {AbsTime(0), kYear1970, kSecond, -2'082'844'800},
      {AbsTime(0), kYear1, kDay, 695'055},
      {AbsTime(7), Epoch{2000}, kMillisecond, 7000, kTimeUnsupported},
      {AbsTime(0), kYear1601, TimeUnit{919263160}, 9'561'628'800, kTimeUnsupported},
      {AbsTime::Minimum, kYear1970, kSecond, INT64_MAX - 2'082'844'799, kTimeOverflow},
      // The product wraps all the way round to a positive number.
      {AbsTime::FromWholeSeconds(1LL << 57), kYear1601, kFileTimeTick, 95'616'288'000'000'000,
       kTimeOverflow},
  };
  for (const auto& c : cases) {
    TimeStatus status = kTimeOk;
    EXPECT_EQ(c.time.ToEpochTicks(c.epoch, c.unit, Rounding::kNearest, &status), c.count);
    EXPECT_EQ(status, c.status) << c.count;
  }
}

TEST(AbsTime, RoundingReportsBoundsWithoutClamping) {
  AbsTime time = Seconds(10.6);
  TimeStatus status = kTimeOk;
  AbsTime::Round(Rounding::kNearest, AbsTime(10), AbsTime(0), time, &status);
  EXPECT_EQ(time, AbsTime(11));
  EXPECT_EQ(status, kTimeOverflow);
}

TEST(MergeStatus, KeepsTheFirstErrorOrElseTheFirstWarning) {
  EXPECT_EQ(MergeStatus(kTimeUnsupported, kTimeOverflow), kTimeUnsupported);
  EXPECT_EQ(MergeStatus(5, kTimeOverflow), kTimeOverflow);
  EXPECT_EQ(MergeStatus(5, 7), 5);
}

}  // namespace
}  // namespace vq::rpx
