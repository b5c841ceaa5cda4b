#include <gtest/gtest.h>

#include <ctime>

#include "support/fake_clock.h"
#include "vq/rpx/osdep/high_resolution_clock.h"

namespace jxhist {
namespace {

using namespace std::chrono_literals;
using vq::rpx::osdep::HighResolutionClock;

constexpr std::uint64_t kFileTimeOf1970 = 116'444'736'000'000'000;

TEST(Clock, DifferencesSurviveAWrap) {
  test::FakeClock time;
  time.Advance(0xFFFFFFFFms - test::FakeClock::kInitialUptime);
  const HighResolutionClock clock;
  const std::uint32_t start = clock.Now(HighResolutionClock::kMilliseconds);
  time.Advance(1s);
  EXPECT_EQ(clock.Now(HighResolutionClock::kMilliseconds) - start, 1000U);
  EXPECT_EQ(GetTickCount(), 999U);
}

TEST(Clock, FileTimeCountsFrom1601) {
  {
    test::FakeClock time(std::chrono::system_clock::from_time_t(0));
    time.Advance(1250ns);
    EXPECT_EQ(CurrentFileTime(), kFileTimeOf1970 + 12);
  }
  EXPECT_NEAR(static_cast<double>(CurrentFileTime() - kFileTimeOf1970) / 1e7,
              static_cast<double>(std::time(nullptr)), 60);
}

}  // namespace
}  // namespace jxhist
