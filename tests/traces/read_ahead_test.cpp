#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

#include "connection/database_link.h"
#include "connection/library_ref.h"
#include "harness/socket_probe.h"
#include "harness/trace_fixture.h"
#include "harness/wait.h"
#include "traces/reading/read_ahead.h"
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

// How long a thread that must pause is given to prove that it does not.
constexpr auto kMoment = std::chrono::milliseconds(100);

// The request's body: u32 database handle | u32 trace handle | u32 metakey | u32 index.
constexpr std::size_t kIndexOffset = 12;

class ReadAheadTest : public TraceFixture {
 protected:
  void StoreRamp(int count = kValues) const {
    Store(kTrace, Ramp(count), {.limit = 1 << 16, .blocking = true});
  }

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
  // Enough pages for the window to fill and be topped up many times.
  constexpr std::size_t kPages = 3 * ReadAhead::kMaxWindow + ReadAhead::kTopUp / 2;
  constexpr int kCount = 440 * static_cast<int>(kPages);
  StoreRamp(kCount);
  const TestTrace whole = OpenTrace(kTrace);
  EXPECT_EQ(WithoutBreaks(Drain(*Query(whole))), Ramp(kCount));
  // The last page, which is being written, comes with the refresh.
  const std::vector<std::uint32_t> asked = PagesAskedFor();
  ASSERT_GE(asked.size(), kPages - 2);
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

TEST_F(ReadAheadTest, AnIdleQueryLetsTheReceivingThreadPause) {
  StoreRamp();
  const TestTrace trace = OpenTrace(kTrace);
  const LibraryRef library;
  SocketProbe probe;
  DatabaseLink link(library.sockets(), proxy_.computer(), u"other");
  ASSERT_EQ(link.Connect(&probe), S_OK);

  // A query that has read into its second page, which asked for the two after it.
  const ComPtr<IZeltoTraceQuery> query = Query(trace);
  Points read(500);
  std::uint16_t flag = 0;
  for (Point& point : read) {
    ASSERT_EQ(query->Next(&point.value, &point.time, &point.quality, &flag), S_OK);
  }
  ASSERT_TRUE(proxy_.WaitFor(RequestCode::kGetPage, 4));
  // The server answers the requests of a connection in order, so their replies have come by now.
  ASSERT_EQ(link.OpenDataBase(/*read_only=*/false), S_OK);

  // With more waiting to be delivered than it reads ahead, the thread pauses after a message.
  ReceiveThrottle::Ticket undelivered = link.CountUndelivered(std::size_t{8} << 20);
  proxy_.Inject(probe.Marker());
  proxy_.Inject(probe.Marker());
  ASSERT_TRUE(WaitUntil([&] { return probe.markers_read() >= 1; }));
  EXPECT_FALSE(WaitUntil([&] { return probe.markers_read() == 2; }, kMoment));
  undelivered.reset();
  EXPECT_TRUE(WaitUntil([&] { return probe.markers_read() == 2; }));

  for (const Point& rest : Drain(*query)) read.push_back(rest);
  EXPECT_EQ(WithoutBreaks(read), Ramp());
  link.Close();
}

TEST_F(ReadAheadTest, ThreadsThatShareAConnectionDoNotStallEachOther) {
  using Clock = std::chrono::steady_clock;
  // Well under the few hundred milliseconds after which held requests would leave by themselves.
  constexpr auto kLongestPause = std::chrono::milliseconds(150);
  constexpr int kWalkers = 4;
  constexpr int kRounds = 8;
  constexpr int kValuesWalked = 40'000;  // about 90 pages
  Store(kTrace, Ramp(kValuesWalked), {.limit = 1 << 16, .blocking = true});
  // Past its limit, a blocking logger sends on the caller's thread, over the same connection.
  const TestLogger logger = OpenLogger(u"other", {.limit = 4096, .blocking = true});

  const auto walk = [&](const TestTrace& trace) {
    Clock::duration longest{};
    std::size_t read = 0;
    const ComPtr<IZeltoTraceQuery> query = Query(trace);
    Point point;
    std::uint16_t flag = 0;
    std::optional<Clock::time_point> last;
    while (query->Next(&point.value, &point.time, &point.quality, &flag) == S_OK) {
      const Clock::time_point now = Clock::now();
      if (last) longest = std::max(longest, now - *last);
      last = now;
      if (point.value.tag() != VarTag::kMarker) ++read;
    }
    EXPECT_EQ(read, static_cast<std::size_t>(kValuesWalked));
    return longest;
  };

  std::atomic<bool> walking = true;
  Clock::duration longest_log{};
  std::thread writer([&] {
    for (int i = 1; walking; ++i) {
      const Clock::time_point start = Clock::now();
      Log(logger, {Number(i, i * 10ULL)});
      longest_log = std::max(longest_log, Clock::now() - start);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  Clock::duration longest_walk{};
  for (int round = 0; round < kRounds; ++round) {
    // A new master, whose pages all come from the server.
    const TestTrace trace = OpenTrace(kTrace);
    std::vector<std::future<Clock::duration>> walkers;
    walkers.reserve(kWalkers);
    for (int i = 0; i < kWalkers; ++i) {
      walkers.push_back(std::async(std::launch::async, walk, std::cref(trace)));
    }
    for (auto& walker : walkers) longest_walk = std::max(longest_walk, walker.get());
  }
  walking = false;
  writer.join();
  EXPECT_LT(longest_walk, kLongestPause);
  EXPECT_LT(longest_log, kLongestPause);
}

}  // namespace
}  // namespace jxhist::test
