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

// The points of `points`, in their order, from the one with the first value to the one with the
// last.
Points Slice(const Points& points, double first_value, double last_value) {
  const auto value_is = [](double value) {
    return [value](const Point& point) { return point.value.ToDouble() == value; };
  };
  const auto first = std::ranges::find_if(points, value_is(first_value));
  const auto last = std::ranges::find_if(points, value_is(last_value));
  EXPECT_TRUE(first != points.end() && last != points.end()) << first_value << " " << last_value;
  return {first, std::next(last)};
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

  // Two loggers of trace "t", one after the other: A has 1000 + k at k·1000 ticks after kBase; B,
  // whose time goes back, has 5000 + j at 500,500 + j·1000. Each spans several pages.
  struct Overlapping {
    static constexpr std::uint64_t kBase = 1'000'000;
    Points a = Numbers(1000, kBase, 1000, 1000);
    Points b = Numbers(5000, kBase + 500'500, 1000, 1000);
  };

  Overlapping StoreOverlapping() {
    Overlapping stored;
    Store(u"t", stored.a);
    Store(u"t", stored.b);
    return stored;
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

TEST_F(RangeEdgesTest, ARecordAtTheEndEndsOnlyItsOwnMetablock) {
  const auto [a, b] = StoreOverlapping();
  constexpr std::uint64_t kBase = Overlapping::kBase;
  const TestTrace trace = OpenTrace(u"t");
  const struct {
    std::uint64_t start, end;
    Points expected;
  } cases[] = {
      // A has 1800 at the end, B 5300 just past it.
      {790'000, 800'000,
       Joined(Slice(a, 1790, 1800), Joined({Break(kBase + 789'500)}, Slice(b, 5289, 5300)))},
      // The end is A's last record.
      {990'000, 999'000,
       Joined(Slice(a, 1990, 1999), Joined({Break(kBase + 989'500)}, Slice(b, 5489, 5499)))},
      {790'000, 799'999,
       Joined(Slice(a, 1790, 1800), Joined({Break(kBase + 789'500)}, Slice(b, 5289, 5300)))},
  };
  for (const auto& [start, end, expected] : cases) {
    EXPECT_EQ(Read(trace, kBase + start, kBase + end), expected) << start << " to " << end;
    EXPECT_EQ(Delivered(trace, kBase + start, kBase + end), expected) << start << " to " << end;
  }
}

// B's pages that begin inside A, which a walk from A enters through their MetaBlock.
TEST_F(RangeEdgesTest, ARangeStartsWithThePointInForceWhereAPageOfAnOverlappingMetablockBegins) {
  const auto [a, b] = StoreOverlapping();
  const TestTrace trace = OpenTrace(u"t");
  int edges = 0;
  for (const Points& page : Deliver(trace, 0, 0)) {
    const Point& first = page.front();
    if (first.value.tag() == VarTag::kMarker || first.value.ToDouble() < 5000 ||
        first.time >= a.back().time)
      continue;
    ++edges;
    for (const std::uint64_t end : {first.time, first.time + 3000}) {
      const Points in_b = InRange(b, first.time, end);
      const Points expected =
          Joined(InRange(a, first.time, end), Joined({Break(in_b.front().time)}, in_b));
      EXPECT_EQ(Read(trace, first.time, end), expected) << first.time << " to " << end;
      EXPECT_EQ(Delivered(trace, first.time, end), expected) << first.time << " to " << end;
    }
  }
  EXPECT_GT(edges, 0);
}

// A range that ends before it starts stops at the first point at or past its end, and starts with
// the point in force at its start only where that point lies after the start.
TEST_F(RangeEdgesTest, ARangeThatEndsBeforeItStartsStopsAtItsEnd) {
  Store(u"t", {Number(1, 10), Number(2, 15), Number(3, 20), Number(4, 30)});
  const TestTrace trace = OpenTrace(u"t");
  const struct {
    std::uint64_t start, end;
    Points expected;
  } cases[] = {
      {25, 15, {Number(2, 15)}},
      {20, 15, {Number(2, 15)}},
      {25, 17, {Number(3, 20)}},
      {35, 25, {Number(4, 30)}},
      {12, 11, {Number(1, 10), Number(2, 15)}},
      {40, 35, {Number(4, 30)}},
  };
  for (const auto& [start, end, expected] : cases) {
    EXPECT_EQ(Read(trace, start, end), expected) << start << " to " << end;
    EXPECT_EQ(Delivered(trace, start, end), expected) << start << " to " << end;
  }
}

// B, written after A, lies wholly before it. Each logger's first record is a break.
TEST_F(RangeEdgesTest, ARangeThatEndsWithAMetablockGoesOnToTheNext) {
  constexpr std::uint64_t kBase = 1'000'000;
  const Points a = Numbers(1000, kBase + 1'000'000, 10, 1000);
  const Points b = Numbers(5000, kBase, 1000, 1000);
  Store(u"t", a);
  Store(u"t", b);
  const TestTrace trace = OpenTrace(u"t");
  // The end is B's last record; A's first record past it is its opening break.
  const Points expected = Joined(Slice(b, 5990, 5999), {Break(a[0].time)});
  EXPECT_EQ(Read(trace, kBase + 990'000, kBase + 999'000), expected);
  EXPECT_EQ(Delivered(trace, kBase + 990'000, kBase + 999'000), expected);
}

}  // namespace
}  // namespace jxhist::test
