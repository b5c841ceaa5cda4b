#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "harness/trace_fixture.h"

// Where a range begins and ends, wherever the trace's pages and MetaBlocks are cut.
namespace jxhist::test {
namespace {

// `count` numbers from `first_value` on, one every `step` ticks from `first_time` on.
Points Numbers(double first_value, std::uint64_t first_time, int count, std::uint64_t step) {
  Points points;
  for (int i = 0; i < count; ++i) points.push_back(Number(first_value + i, first_time + i * step));
  return points;
}

Points Joined(const Points& a, const Points& b) {
  Points joined = a;
  joined.insert(joined.end(), b.begin(), b.end());
  return joined;
}

class RangeEdgesTest : public TraceFixture {
 protected:
  // What RequestPoints delivers, one vector of points for each page.
  static std::vector<Points> Deliver(const TestTrace& trace, std::uint64_t start,
                                     std::uint64_t end) {
    const auto answered =
        std::ranges::count_if(trace.receiver->answers(), &TraceReceiver::Answer::is_last);
    std::uint32_t id = 0;
    EXPECT_EQ(trace->RequestPoints(start, end, &id), S_OK);
    EXPECT_TRUE(trace.receiver->WaitForAnswers(answered + 1));
    std::vector<Points> pages;
    for (const TraceReceiver::Answer& answer : trace.receiver->answers()) {
      if (answer.id == id && !answer.is_last) pages.push_back(answer.points);
    }
    return pages;
  }

  static Points Delivered(const TestTrace& trace, std::uint64_t start, std::uint64_t end) {
    Points all;
    for (const Points& page : Deliver(trace, start, end)) all = Joined(all, page);
    return all;
  }
};

// What a range gives of points whose times all differ: the one in force at the start, those of the
// range, and the one past the end unless one is at it.
Points InRange(const Points& points, std::uint64_t start, std::uint64_t end) {
  const auto after_start = std::ranges::upper_bound(points, start, {}, &Point::time);
  const auto from = after_start == points.begin() ? after_start : std::prev(after_start);
  const auto at_end = std::ranges::lower_bound(points, end, {}, &Point::time);
  return {from, at_end == points.end() ? at_end : std::next(at_end)};
}

TEST_F(RangeEdgesTest, ARangeStartsWithThePointInForceWhereverAPageBegins) {
  constexpr std::uint64_t kStep = 10;
  const Points points = Numbers(0, 1000, 2400, kStep);
  for (const std::uint32_t mask : {TraceInfo::kStepped, 0U}) {
    const std::u16string name = mask != 0 ? u"stepped" : u"linear";
    Store(name, points, {.info = {.mask = mask}});
    const TestTrace trace = OpenTrace(name);
    const std::vector<Points> pages = Deliver(trace, 0, 0);
    ASSERT_GT(pages.size(), 4U);
    // Page 0 is left out, since a trace opens with a break.
    for (std::size_t page = 1; page < pages.size(); ++page) {
      const std::uint64_t first = pages[page].front().time;
      const std::uint64_t last = pages[page].back().time;
      for (const std::uint64_t start : {first - 1, first, first + 1, last - 1, last, last + 1}) {
        for (const std::uint64_t end : {start, start + 3 * kStep}) {
          const Points expected = InRange(points, start, end);
          EXPECT_EQ(Read(trace, start, end), expected) << start << " to " << end;
          EXPECT_EQ(Delivered(trace, start, end), expected) << start << " to " << end;
        }
      }
    }
  }
}

TEST_F(RangeEdgesTest, ARangeStartsWithAllRecordsAtItsStartAcrossAPageEdge) {
  constexpr std::uint64_t kStart = 10'000;
  const Points before = Numbers(0, 1000, 300, 10);
  const Points at_start(600, Number(1, kStart));
  const Point after = Number(2, kStart + 10);
  Store(u"t", Joined(Joined(before, at_start), {after}));
  const TestTrace trace = OpenTrace(u"t");
  const std::vector<Points> pages = Deliver(trace, 0, 0);
  ASSERT_GT(pages.size(), 1U);
  ASSERT_EQ(pages[1].front().time, kStart);

  EXPECT_EQ(Read(trace, kStart, kStart), at_start);
  EXPECT_EQ(Delivered(trace, kStart, kStart), at_start);
  EXPECT_EQ(Read(trace, kStart - 1, kStart + 1),
            Joined(Joined({before.back()}, at_start), {after}));
}

}  // namespace
}  // namespace jxhist::test
