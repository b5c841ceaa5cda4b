#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

#include "harness/trace_fixture.h"
#include "harness/wait.h"
#include "values/byte_reader.h"

namespace jxhist::test {
namespace {

constexpr std::u16string_view kTrace = u"level";

// The numbers from 1 to `count`, each at ten times itself. About 440 fill a page, so that page p
// holds the numbers from about 440 p + 1 to 440 (p + 1); twelve pages hold 5000.
constexpr int kValues = 5000;

Points Ramp(int count = kValues) {
  Points points;
  for (int i = 1; i <= count; ++i) points.push_back(Number(i, i * 10ULL));
  return points;
}

// The request's body: u32 database handle | u32 trace handle | u32 metakey | u32 index.
constexpr std::size_t kIndexOffset = 12;

class ReadAheadTest : public TraceFixture {
 protected:
  void StoreRamp() const { Store(kTrace, Ramp(), {.limit = 1 << 16, .blocking = true}); }

  // The pages of the trace that have been asked for, by index, in the order asked.
  std::vector<std::uint32_t> PagesAskedFor() const {
    std::vector<std::uint32_t> indexes;
    for (const Message& request : proxy_.Requests(RequestCode::kGetPage)) {
      indexes.push_back(ByteReader(request.body().subspan(kIndexOffset)).Read<std::uint32_t>());
    }
    return indexes;
  }

  static ComPtr<IZeltoTraceQuery> Query(const TestTrace& trace, std::uint64_t start = 0,
                                        std::uint64_t end = 0) {
    ComPtr<IZeltoTraceQuery> query;
    EXPECT_EQ(trace->CreateQuery(start, end, kTimeoutMs, query.Put()), S_OK);
    return query;
  }
};

std::vector<std::uint32_t> Indexes(std::uint32_t first, std::uint32_t last) {
  std::vector<std::uint32_t> indexes(last - first + 1);
  std::iota(indexes.begin(), indexes.end(), first);
  return indexes;
}

bool IsPrefixOf(const Points& part, const Points& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

TEST_F(ReadAheadTest, AWalkAsksForEachPageOfItsRangeOnceAndInOrder) {
  StoreRamp();
  const TestTrace whole = OpenTrace(kTrace);
  EXPECT_EQ(WithoutBreaks(Drain(*Query(whole))), Ramp());
  // The last page, which is being written, comes with the refresh.
  const std::vector<std::uint32_t> asked = PagesAskedFor();
  ASSERT_GE(asked.size(), 10U);
  EXPECT_EQ(asked, Indexes(0, static_cast<std::uint32_t>(asked.size() - 1)));
}

TEST_F(ReadAheadTest, AWalkShorterThanTheWindowAsksForNothingBeyondIt) {
  StoreRamp();
  // Each range ends well inside a page.
  const struct {
    int first;
    int last;
    std::vector<std::uint32_t> pages;
  } kRanges[] = {
      {1, 600, {0, 1}},
      {2000, 2600, {4, 5}},
      {1000, 1100, {2}},
  };
  for (const auto& [first, last, pages] : kRanges) {
    proxy_.ClearRequests();
    // A new master, whose cache holds nothing.
    const TestTrace trace = OpenTrace(kTrace);
    const Points read = WithoutBreaks(Drain(*Query(trace, first * 10ULL, last * 10ULL)));
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.front().time, first * 10ULL);
    EXPECT_EQ(read.back().time, last * 10ULL);
    EXPECT_EQ(PagesAskedFor(), pages) << first << " to " << last;
  }
}

TEST_F(ReadAheadTest, ACancelStopsFurtherRequests) {
  StoreRamp();
  const TestTrace trace = OpenTrace(kTrace);
  const ComPtr<IZeltoTraceQuery> query = Query(trace);
  Point point;
  std::uint16_t flag = 0;
  ASSERT_EQ(query->Next(&point.value, &point.time, &point.quality, &flag), S_OK);
  ASSERT_EQ(query->Cancel(), S_OK);
  // The first page, and the one after it, which the window of a new walk holds.
  ASSERT_TRUE(proxy_.WaitFor(RequestCode::kGetPage, 2));
  Points read{point};
  for (const Point& rest : Drain(*query)) read.push_back(rest);
  read = WithoutBreaks(read);
  EXPECT_LT(read.size(), static_cast<std::size_t>(kValues));
  EXPECT_TRUE(IsPrefixOf(read, Ramp()));
  EXPECT_EQ(PagesAskedFor(), Indexes(0, 1));
}

TEST_F(ReadAheadTest, AConnectionCutMidWalkEndsItWithoutAHole) {
  StoreRamp();
  const TestTrace trace = OpenTrace(kTrace);
  // The reply to the fourth page is lost, and with it those that follow it.
  proxy_.CutAfter(Match(RequestCode::kGetPage).Nth(4));
  Points read = Drain(*Query(trace), ZELTO_E_DISCONNECTED);
  EXPECT_EQ(proxy_.CutCount(), 1U);
  // A query from the start of the trace begins with a break, and has no other.
  ASSERT_EQ(WithoutBreaks(read).size(), read.size() - 1);
  read = WithoutBreaks(read);
  EXPECT_GT(read.size(), 2 * 440U);
  EXPECT_LT(read.size(), 4 * 440U);
  EXPECT_TRUE(IsPrefixOf(read, Ramp()));
}

TEST_F(ReadAheadTest, AFlushDoesNotWaitForThePagesThatAReadAwaits) {
  StoreRamp();
  const TestTrace trace = OpenTrace(kTrace);
  // Past its limit, a blocking logger sends on the caller's thread, through the reader's master.
  const TestLogger logger = OpenLogger(kTrace, {.limit = 1, .blocking = true});
  proxy_.Hold(Match(RequestCode::kGetPage).Nth(2).Always());

  std::atomic<std::size_t> read = 0;
  std::thread reader([&] {
    const ComPtr<IZeltoTraceQuery> query = Query(trace);
    Point point;
    std::uint16_t flag = 0;
    while (query->Next(&point.value, &point.time, &point.quality, &flag) == S_OK) ++read;
  });
  ASSERT_TRUE(proxy_.WaitForHeld());
  // The reader has used up the first page and waits for the second.
  ASSERT_TRUE(WaitUntil([&] { return read >= 400; }));

  std::atomic<bool> logged = false;
  std::thread writer([&] {
    Log(logger, {Number(0, (kValues + 1) * 10ULL)});
    logged = true;
  });
  EXPECT_TRUE(WaitUntil([&] { return logged.load(); }));
  proxy_.ClearRules();
  proxy_.ReleaseHeld();
  writer.join();
  reader.join();
  EXPECT_GE(read, static_cast<std::size_t>(kValues));
}

}  // namespace
}  // namespace jxhist::test
