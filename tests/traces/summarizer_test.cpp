/*
 * Runs scripted points through a Summarizer and compares the printed statistics of each interval
 * with an expected text. Check calls Start once and then NextInterval until a call fails, so the
 * final HRESULT is tested along with the output. The tests cover sampling within an interval,
 * where the series begins and ends, and points that lie on a boundary.
 */
#include "traces/reading/summarizer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "point_script.h"

namespace jxhist::test {
namespace {

struct Case {
  const char* points;
  std::uint64_t start;
  std::uint64_t end;
  std::int64_t interval;
  // For each interval: its end, then the end value, mean, minimum, maximum and deviation.
  const char* expected;
  HRESULT last = ZELTO_E_NO_MORE_DATA;
  HRESULT source_ends_with = ZELTO_E_NO_MORE_DATA;
};

void Check(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    PointScript source(c.points, c.source_ends_with);
    Summarizer summarizer(source, c.end, c.interval);
    HRESULT result = summarizer.Start(c.start);
    std::string shown;
    VarData statistics;
    std::uint64_t time = 0;
    // The length limit stops a series that would not end. The result is then still a success code,
    // which fails the comparison with `last`.
    while (shown.size() < 300 && Succeeded(result) &&
           Succeeded(result = summarizer.NextInterval(&statistics, &time))) {
      shown += std::to_string(time) + ":";
      for (std::uint32_t i = 0; i < statistics.GetCount(); ++i) {
        shown += " " + PointScript::Show(statistics.GetElement(i));
      }
      shown += "; ";
    }
    EXPECT_EQ(shown, c.expected) << c.points;
    EXPECT_EQ(result, c.last) << c.points;
  }
}

TEST(SummarizerTest, SamplesThePointsAndBothEndsOfAnInterval) {
  // An interval is sampled at both its ends too. For 0@0 8@40 the one from 10 to 20 gives 2 and 4:
  // mean 3, deviation sqrt(2), so the divisor is n - 1.
  Check({
      {"1@10 3@20", 20, 20, 10, "20: 3 2 1 3 1.41421; "},
      {"0@0 8@40", 20, 30, 10, "20: 4 3 2 4 1.41421; 30: 6 5 4 6 1.41421; "},
      {"0@5s 8@15s 2@40s", 20, 20, 10, "20: 8 5.33333 0 8 4.6188; "},
      {"on@10 off@12 on@14 on@20", 20, 20, 10, "20: on 0.75 0 1 0.5; "},
      {"1@10 'a@15 2@20 4@30", 20, 30, 10, "20: 2 - - - -; 30: 4 3 2 4 1.41421; "},
      {"1@10 1@16 break@12 9@12 1@20", 20, 20, 10, "20: 1 1 1 1 0; "},
      {"1@10 break@35 3@35 3@40", 20, 40, 10, "20: - 1 1 1 0; 30: - - - - -; 40: 3 3 3 3 0; "},
  });
}

TEST(SummarizerTest, BeginsWithTheData) {
  // A start of 0 begins at the first point, here 25. Otherwise intervals before the data are
  // skipped: from 20 in steps of 10, data from 45 first shows at 50.
  Check({
      {"break@25 1@25 3@35", 0, 35, 10, "25: 1 1 1 1 0; 35: 3 2 1 3 1.41421; "},
      {"break@45 1@45 3@55", 20, 50, 10, "50: 2 1.5 1 2 0.707107; "},
      {"break@50 1@50 1@70", 20, 50, 10, "50: 1 1 1 1 0; "},
      {"1@15 3@25", 20, 20, 10, "20: 2 - - - -; "},
      {"break@2 1@2 3@8", 5, 5, 10, "5: 2 1.5 1 2 0.707107; "},
      {"1@60", 20, 50, 10, ""},
      {"1@10", 10, 50, 10, "", ZELTO_E_NO_CURRENT_TIME},
  });
}

TEST(SummarizerTest, EndsWithTheDataOrItsFailure) {
  // 10 + kLongest would leave the signed range, so the second interval ends at the largest signed
  // time instead.
  constexpr std::int64_t kLongest = std::numeric_limits<std::int64_t>::max();
  Check({
      {"1@10 1@25", 20, 0, 10, "20: 1 1 1 1 0; 30: - 1 1 1 0; "},
      {"1@5", 50, 0, 10, ""},
      {"break@10 1@10 3@20", 10, 0, kLongest,
       "10: 1 1 1 1 0; 9223372036854775807: - 2 1 3 1.41421; "},
      {"1@10 1@25", 20, 0, 10, "20: 1 1 1 1 0; ", ZELTO_E_DISCONNECTED, ZELTO_E_DISCONNECTED},
  });
}

TEST(SummarizerTest, TakesAPointOnTheBoundaryAsItIs) {
  // 1@50 closes the first interval. The next one samples 1, 5 and 5, which gives the mean 11/3.
  Check({
      {"break@45 1@45 1@50 5@50 5@60", 20, 60, 10, "50: 1 1 1 1 0; 60: 5 3.66667 1 5 2.3094; "},
      {"nan@5 2@10 2@20", 20, 20, 10, "20: 2 2 2 2 0; "},
      {"nan@10 2@20", 20, 20, 10, "20: 2 nan nan nan nan; "},
  });
}

}  // namespace
}  // namespace jxhist::test
