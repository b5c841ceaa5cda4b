/*
 * Stores small traces with known shapes and asks `GetValue` for the nearest event before or after
 * a time: an extreme, a crossing of a level, or an edge of the data. `TraceOf` writes the points
 * and opens the trace, and `Find` turns the in-out arguments and result code into one pair to
 * compare. Expected times follow from the spacing of ten between neighbours in `Series`, with
 * straight lines between values unless a trace is stepped. The later tests use traces long enough
 * for a search to cross pages, and cut the connection during it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "harness/trace_fixture.h"

namespace jxhist::test {
namespace {

// A search joins one direction with one or more kinds. The flags that come back hold just the kind
// that was found: `kBack | kMin` yields `kMin`.
constexpr std::uint32_t kBack = Search::kBackward;
constexpr std::uint32_t kOn = Search::kForward;
constexpr std::uint32_t kMax = Search::kMaximum;
constexpr std::uint32_t kMin = Search::kMinimum;
constexpr std::uint32_t kEdge = Search::kGapEdge;
constexpr std::uint32_t kCross = Search::kCrossing;

// The time and the kind of an event.
using Found = std::pair<std::int64_t, std::uint32_t>;
// Time zero with no kind. The points here start at 10, so no real event can be mistaken for it.
constexpr Found kNothing{};

// The values at times 10, 20, 30 and so on.
Points Series(const std::vector<double>& values) {
  Points points;
  // The size is read before the point is added: the first value sees 0 and gets time 10, the
  // second sees 1 and gets 20.
  for (const double value : values) points.push_back(Number(value, 10 * (points.size() + 1)));
  return points;
}

class EventSearchTest : public TraceFixture {
 protected:
  TestTrace TraceOf(std::u16string_view name, const Points& points, std::uint32_t mask = 0) const {
    LoggerOptions options;
    options.info.mask = mask;
    Store(name, points, options);
    return OpenTrace(name);
  }

  // Any result but `S_OK` has to be the read failure, and must leave the time as it was. Another
  // error is reported as a test failure but still returns `kNothing`, so the remaining cases run.
  static Found Find(const TestTrace& trace, std::int64_t from, std::uint32_t wanted,
                    double level = 0) {
    // `GetValue` reads the start and the wanted kinds from these two fields and writes the event
    // over them.
    Found found{from, wanted};
    const HRESULT result = trace->GetValue(&found.first, &found.second, level, kTimeoutMs);
    if (result == S_OK) return found;
    EXPECT_EQ(result, ZELTO_E_READ_FAILED);
    EXPECT_EQ(found.first, from);
    return kNothing;
  }
};

// The shapes come first, then a table of searches over them. A search looks strictly past its
// starting time, so an event at the start itself is not found.
TEST_F(EventSearchTest, FindsTheNearestEvent) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // The bottom lasts from 20 to 30, and each of its two ends can be found.
  const TestTrace valley = TraceOf(u"valley", Series({5, 3, 3, 4}));
  // With the same values held as steps, the bottom lasts until 4 arrives, so it ends at 40 and not
  // at 30.
  const TestTrace steps = TraceOf(u"steps", Series({5, 3, 3, 4}), TraceInfo::kStepped);
  // The level 2.5 is crossed halfway up at 25 and halfway down at 35, on either side of the
  // maximum at 30.
  const TestTrace peak = TraceOf(u"peak", Series({1, 2, 3, 2}));
  const TestTrace flat = TraceOf(u"flat", Series({4, 4, 4}));
  // The last value is not a number. Nothing can be interpolated between the two infinities, so
  // that crossing is expected at the start of its segment, 10.
  const TestTrace wild = TraceOf(u"wild", Series({-kInfinity, kInfinity, kInfinity - kInfinity}));
  const TestTrace empty = TraceOf(u"empty", {});
  // Two values share time 10, so the level 3 is crossed there. The minimum at 20 is judged against
  // the 5, not the 1.
  const TestTrace jump =
      TraceOf(u"jump", {Number(1, 10), Number(5, 10), Number(2, 20), Number(6, 30)});
  const TestTrace gap =
      TraceOf(u"gap", {Number(1, 10), Number(2, 20), Break(20), Number(1, 50), Number(3, 60)});
  // The 2 after the break is followed by a fall, but the rise before the break must not make it a
  // maximum.
  const TestTrace drop =
      TraceOf(u"drop", {Number(1, 10), Number(5, 20), Break(20), Number(2, 50), Number(1, 60)});
  // The line from 10 to 40 passes 1.5 at 25, and the later segments pass it at 30 and 25. None of
  // these lies after 36, so the forward search must find nothing.
  const TestTrace again =
      TraceOf(u"again", {Number(1, 10), Number(2, 40), Number(1, 20), Number(2, 30)});

  // Where kinds compete, the nearest usually wins, but searching `peak` from 26 expects the
  // crossing at 35 rather than the maximum at 30: it takes the value at 40 to show both.
  const struct {
    const char* what;
    const TestTrace& trace;
    std::int64_t from;
    std::uint32_t flags;
    Found expected;
    double level = 0;
  } cases[] = {
      {"end of a flat bottom", valley, 50, kBack | kMin, {30, kMin}},
      {"its start, from its end", valley, 30, kBack | kMin, {20, kMin}},
      {"its start", valley, 15, kOn | kMin, {20, kMin}},
      {"its end, from inside", valley, 25, kOn | kMin, {30, kMin}},
      {"not from its end", valley, 30, kOn | kMin, kNothing},
      {"only the kinds asked for", valley, 50, kBack | kMax, kNothing},
      {"a step lasts until the next value", steps, 50, kBack | kMin, {40, kMin}},
      {"a step's start, from inside", steps, 35, kBack | kMin, {20, kMin}},
      {"a step's end, from inside", steps, 35, kOn | kMin, {40, kMin}},
      {"a step crosses at its time", steps, 10, kOn | kCross, {20, kCross}, 4.5},
      {"peak ahead", peak, 15, kOn | kMax, {30, kMax}},
      {"from before all time", peak, -1, kOn | kMax, {30, kMax}},
      {"not the peak at the time itself", peak, 30, kBack | kMax, kNothing},
      {"crossing ahead", peak, 15, kOn | kCross, {25, kCross}, 2.5},
      {"the one after it", peak, 25, kOn | kCross, {35, kCross}, 2.5},
      {"crossing behind, in the same segment", peak, 36, kBack | kCross, {35, kCross}, 2.5},
      {"the latest kind wins", peak, 50, kBack | kMax | kCross, {35, kCross}, 2.5},
      {"a tie goes to the extreme", peak, 50, kBack | kMax | kCross, {30, kMax}, 3},
      {"on one record, the crossing wins", peak, 26, kOn | kMax | kCross, {35, kCross}, 2.5},
      {"a value on the level crosses at its own time", peak, 15, kOn | kCross, {20, kCross}, 2},
      {"which a search from there passes over", peak, 40, kBack | kCross, {20, kCross}, 2},
      {"start of the data", peak, 5, kOn | kEdge, {10, kEdge}},
      {"end of the data", peak, 15, kOn | kEdge, {40, kEdge}},
      {"end of the data, from beyond", peak, 99, kOn | kEdge, {40, kEdge}},
      {"no direction behind", flat, 50, kBack | kMin | kMax | kCross, kNothing, 4},
      {"no direction ahead", flat, 25, kOn | kMin | kMax, kNothing},
      {"between infinities", wild, 99, kBack | kCross, {10, kCross}},
      {"empty, behind", empty, 50, kBack | kEdge, kNothing},
      {"empty, ahead", empty, 50, kOn | kEdge, kNothing},
      {"a jump crosses at its time", jump, 10, kBack | kCross, {10, kCross}, 3},
      {"the value after a jump counts", jump, 10, kOn | kMin, {20, kMin}},
      {"before a gap", gap, 10, kOn | kEdge, {20, kEdge}},
      {"after a gap", gap, 20, kOn | kEdge, {50, kEdge}},
      {"after a gap, behind", gap, 99, kBack | kEdge, {50, kEdge}},
      {"before a gap, behind", gap, 50, kBack | kEdge, {20, kEdge}},
      {"a tie goes to the edge", gap, 99, kBack | kEdge | kMin, {50, kEdge}},
      {"no direction from before a gap", drop, 30, kOn | kMax, kNothing},
      {"never back, though time goes back", again, 36, kOn | kCross, kNothing, 1.5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Find(c.trace, c.from, c.flags, c.level), c.expected) << c.what;
  }
}

// Every value of a zigzag is an extreme, so some lie at the ends of pages.
TEST_F(EventSearchTest, MissesNothingAtPageBoundaries) {
  std::vector<double> values(1000);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = i % 2 == 0 ? -1 : 1;
  const TestTrace trace = TraceOf(u"zigzag", Series(values));

  // The first and last values are left out because they have a neighbour on one side only.
  for (std::size_t i = 1; i + 1 < values.size(); ++i) {
    const auto time = static_cast<std::int64_t>(10 * (i + 1));
    const Found extreme{time, values[i] < 0 ? kMin : kMax};
    ASSERT_EQ(Find(trace, time - 1, kOn | kMin | kMax), extreme);
    ASSERT_EQ(Find(trace, time + 1, kBack | kMin | kMax), extreme);
    // This starts on the next extreme, which must be passed over. For the value at 20 the search
    // starts at 30 and still finds 20.
    ASSERT_EQ(Find(trace, time + 10, kBack | kMin | kMax), extreme);
    // Between 1 at 20 and -1 at 30 the line meets zero at 25, and the search starts at 26.
    ASSERT_EQ(Find(trace, time + 6, kBack | kCross), Found(time + 5, kCross));
  }
}

// The value 7 lasts from 20 to 19'990, between a zero at 10 and one at 20'000. The searches go
// from beyond it to its end, from its end to its start, and from inside it to its end.
TEST_F(EventSearchTest, FollowsAnExtremeThatLastsForPages) {
  std::vector<double> values(2000, 7);
  values.front() = values.back() = 0;
  const TestTrace trace = TraceOf(u"plateau", Series(values));

  EXPECT_EQ(Find(trace, 30'000, kBack | kMax), Found(19'990, kMax));
  EXPECT_EQ(Find(trace, 19'990, kBack | kMax), Found(20, kMax));
  EXPECT_EQ(Find(trace, 15'000, kOn | kMax), Found(19'990, kMax));
}

// A lost connection must not pass for a search that found nothing. In a flat trace no extreme
// stops the search early, so each case needs a second page. The last one starts beyond the data,
// where a maximum depends on the values before it.
TEST_F(EventSearchTest, ReportsALostConnection) {
  const Points points = Series(std::vector<double>(2000, 7));
  const struct {
    const char16_t* name;
    std::int64_t from;
    std::uint32_t flags;
  } cases[] = {{u"behind", 30'000, kBack | kMax},
               {u"ahead", 10, kOn | kEdge},
               {u"direction", 30'000, kOn | kMax | kEdge}};
  // The bindings are copies, because `GetValue` takes the time and the flags by pointer and may
  // write to them.
  for (auto [name, time, flags] : cases) {
    const TestTrace trace = TraceOf(name, points);
    proxy_.CutBefore(Match(RequestCode::kGetPage).Nth(2));
    EXPECT_EQ(trace->GetValue(&time, &flags, 0, kTimeoutMs), ZELTO_E_DISCONNECTED) << time;
    // The next round stores a new trace over the same connection, so it has to be back first.
    ASSERT_TRUE(trace.events().WaitFor(ConnectEvent::kReconnected));
  }
}

}  // namespace
}  // namespace jxhist::test
