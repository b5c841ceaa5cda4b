/*
 * Runs a resampler over points written as short text and compares its output, shown the same way,
 * with the expected text. Each case is a row for Check, which reads until the resampler fails and
 * requires that failure to be the end of data.
 */
#include "traces/reading/resampler.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "point_script.h"

namespace jxhist::test {
namespace {

using enum Interpolation;

struct Case {
  const char* points;
  std::uint64_t start;
  std::uint64_t end;
  double ticks;
  Interpolation mode;
  const char* expected;
};

void Check(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    PointScript source(c.points);
    // The half tick guards against rounding: 5 goes in as 5.5 ticks, and the expected times still
    // lie 5 apart.
    Resampler resampler(source, c.start, c.end, {(c.ticks + 0.5) / 1e7, c.mode});
    std::string shown;
    TracePoint point;
    HRESULT result = S_OK;
    // The cap on length stops an endless run, which then fails below because `result` is still a
    // success.
    while (shown.size() < 200 && Succeeded(result = resampler.NextResampled(&point))) {
      shown += PointScript::Show(point.value) + "@" + std::to_string(point.time) + " ";
    }
    EXPECT_EQ(shown, c.expected + std::string(" ")) << c.points;
    EXPECT_EQ(result, ZELTO_E_NO_MORE_DATA) << c.points;
  }
}

// An `s` governs the stretch before its point: kNatural holds 1@15 ahead of 2@20s, then gives
// 3@25, halfway to 4@30.
TEST(ResamplerTest, StepsOrInterpolatesAsModeAndPointsSay) {
  Check({
      {"1@10 2@20", 10, 25, 5, kStep, "1@10 1@15 2@20"},
      {"1@10s 2@20s", 10, 25, 5, kLinear, "1@10 1.5@15 2@20"},
      {"1@10 2@20s 4@30", 15, 0, 10, kNatural, "1@15 3@25"},
      {"on@10 off@20", 10, 0, 5, kLinear, "on@10 on@15 off@20"},
      {"on@10 1@20 '3@30", 15, 0, 5, kLinear, "on@15 1@20 2@25 3@30"},
      {"0@1 1@2 2@3 9@10 0@100", 5, 14, 5, kLinear, "4@5 9@10"},
  });
}

TEST(ResamplerTest, HasNoValueBeforeTheDataOrInAGap) {
  Check({
      {"break@12 1@12 3@16", 5, 0, 5, kLinear, "-@5 -@10 2.5@15"},
      {"1@10 break@30 2@30 4@50", 10, 40, 10, kLinear, "1@10 -@20 2@30 3@40"},
  });
}

// The last row starts 3 below the largest 64-bit time, so a step of 5 must end the run, not wrap
// to a small time.
TEST(ResamplerTest, EndsWhateverTheInterval) {
  Check({
      {"break@10 1@10 2@20", 10, 0, 0, kLinear, "1@10"},
      {"1@10 2@20", 15, 0, 1e300, kLinear, "1.5@15"},
      {"1@10 2@20", 15, 0, std::numeric_limits<double>::infinity(), kLinear, "1.5@15"},
      {"1@10 2@20", 15, 0, std::numeric_limits<double>::quiet_NaN(), kLinear, "1.5@15"},
      {"1@10 1@18446744073709551615", 18446744073709551612U, 18446744073709551615U, 5, kStep,
       "1@18446744073709551612"},
  });
}

// Doubles near 133000000000000000 lie 16 apart, so times 4 apart would blur if converted before
// they are subtracted. In the last row, 1e308 minus -1e308 would overflow to infinity.
TEST(ResamplerTest, StaysBetweenTheTwoValues) {
  Check({
      {"1@133000000000000000 5@133000000000000004", 133000000000000001, 0, 2, kLinear,
       "2@133000000000000001 4@133000000000000003"},
      {"-1e308@10 1e308@20", 15, 15, 5, kLinear, "0@15"},
  });
}

}  // namespace
}  // namespace jxhist::test
