#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "harness/trace_fixture.h"
#include "server/database_client.h"
#include "support/ticks.h"
#include "traces/joined_pieces.h"
#include "traces/point_script.h"

namespace jxhist::test {
namespace {

// Bytes that fill several pages, and differ from place to place and with `seed`.
Point LongBytes(std::uint8_t seed, std::uint64_t time, std::uint32_t quality = 0) {
  std::vector<std::uint8_t> bytes(14'000);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(seed + i % 251);
  }
  Point point{.time = time, .quality = quality};
  point.value.SetRaw(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return point;
}

// Several pages of numbers, from time 10 on.
Points Ramp(std::uint64_t ticks_apart) {
  Points points;
  for (int i = 0; i < 2000; ++i) points.push_back(Number(i, 10 + i * ticks_apart));
  return points;
}

class QueryTest : public TraceFixture {
 protected:
  // A page as the raw client writes it: its runs in hex, and the times of its first and last
  // record.
  struct RawPage {
    std::size_t runs;
    std::uint32_t first;
    std::uint32_t last;
    std::string records;
    // Whether it goes on in the MetaBlock of the page before.
    bool same_metablock = false;
  };

  // Stores each page as the first of a MetaBlock, unless it says otherwise, without the break that
  // a logger writes first.
  void StoreRaw(std::u16string_view trace, const std::vector<RawPage>& pages) const {
    DatabaseClient client(server_, "plant");
    const std::u16string name = Name(trace);
    // Mask: header attribute, name, time type.
    const std::string opened = client.Ask(0x07, "04030000 0102030405060708" +
                                                    HexText(std::string(name.begin(), name.end())) +
                                                    "00 FF" + HexU32(kReceiver));
    const std::string handle = HexU32(U32At(opened.substr(std::string_view(kOk).size()), 0));
    std::string commands;
    for (const RawPage& page : pages) {
      // Run count, first time, same-start sequence, last time, mask, header attribute.
      const std::string information =
          U16(page.runs) + Time(page.first) + "0000" + Time(page.last) + "0403 0102030405060708";
      // A new page, or a new MetaBlock and its page.
      const bool new_metablock = !commands.empty() && !page.same_metablock;
      commands += (new_metablock ? "01 81 2200" : "81 2200") + Counted(information + page.records);
    }
    ASSERT_EQ(client.Ask(0x1B, handle + commands + kNoTail), kOk);
  }

  // Stores 1 at time 15 and 3 at 25 in one page.
  void StoreWithoutBreak(std::u16string_view trace) const {
    // One run of 2 records in 32 bytes: a full number, and one 10 ticks later.
    StoreRaw(trace,
             {{1, 15, 25,
               "58 00 04 0200 2000" + Time(15) + "000000000000F03F" + "14 0000000000000840"}});
  }

  ComPtr<IZeltoTraceQuery> Query(std::uint64_t start = 0, std::uint64_t end = 0,
                                 const QueryOptions* options = nullptr) const {
    ComPtr<IZeltoTraceQuery> query;
    EXPECT_EQ(NewTrace(u"t")->CreateQueryEx(&start, &end, kTimeoutMs, options, query.Put()), S_OK);
    return query;
  }
};

TEST_F(QueryTest, RangeRunsFromThePointInForceToThePointAtOrPastTheEnd) {
  Store(u"t", {Number(1, 10), Number(2, 20), Number(3, 20), Number(4, 30), Number(5, 40)});
  const TestTrace trace = OpenTrace(u"t");
  EXPECT_EQ(Read(trace, 0, 10), (Points{Break(10), Number(1, 10)}));
  EXPECT_EQ(Read(trace, 15, 20), (Points{Number(1, 10), Number(2, 20), Number(3, 20)}));
  EXPECT_EQ(Read(trace, 25, 26), (Points{Number(3, 20), Number(4, 30)}));
  EXPECT_EQ(Read(trace, 50, 60), (Points{Number(5, 40)}));
}

TEST_F(QueryTest, ARangeMayEndBeforeItStarts) {
  Store(u"t", {Number(1, 10), Number(2, 20), Number(4, 30), Number(5, 40)});
  const TestTrace trace = OpenTrace(u"t");
  EXPECT_EQ(Read(trace, 25, 15), (Points{Number(2, 20)}));
  EXPECT_EQ(Read(trace, 35, 32), (Points{Number(4, 30), Number(5, 40)}));
  EXPECT_EQ(Read(trace, 50, 45), (Points{Number(5, 40)}));
  // Ten ticks apart. The grid's one point, at the start, has a value where the stored points end
  // after it or at it.
  const QueryOptions linear{1e-6, Interpolation::kLinear};
  EXPECT_EQ(Drain(*Query(25, 22, &linear)), (Points{Number(3, 25)}));
  EXPECT_EQ(Drain(*Query(20, 15, &linear)), (Points{Number(2, 20)}));
  EXPECT_EQ(Drain(*Query(25, 15, &linear)), Points{});
  EXPECT_EQ(Drain(*Query(35, 32, &linear)), (Points{Number(4.5, 35)}));
  EXPECT_EQ(Drain(*Query(50, 45, &linear)), Points{});
}

TEST_F(QueryTest, PointsAtTheEndTimeMayFillSeveralPages) {
  const Points same_time = Ramp(0);
  Store(u"t", same_time);
  Store(u"t", {Number(-1, 20)});
  EXPECT_EQ(WithoutBreaks(Read(u"t", 10, 10)), same_time);
}

TEST_F(QueryTest, BreakSeparatesMetaBlocksAlsoWhenEnteredInTheMiddle) {
  Store(u"t",
        {Number(1, 10), Number(2, 50), Number(3, 20), Number(4, 30), Number(5, 40), Number(6, 60)});
  const TestTrace trace = OpenTrace(u"t");
  EXPECT_EQ(Read(trace, 35, 55), (Points{Number(1, 10), Number(2, 50), Break(30), Number(4, 30),
                                         Number(5, 40), Number(6, 60)}));
  EXPECT_EQ(Read(trace, 15, 55), (Points{Number(1, 10), Number(2, 50), Break(20), Number(3, 20),
                                         Number(4, 30), Number(5, 40), Number(6, 60)}));
}

TEST_F(QueryTest, TextsAndBytesComeBackWhole) {
  const Points points = {{VarData(""), 10},
                         {VarData(u""), 11},
                         {VarData("caf\xC3\xA9"), 12},
                         {VarData(u"plain"), 13},
                         {VarData(std::u16string(5000, u'\u20AC').c_str()), 14, 7},
                         {VarData::FromBits(VarTag::kBool, 1), 16},
                         LongBytes(1, 20),
                         LongBytes(2, 20),
                         LongBytes(3, 20)};
  Store(u"t", points);
  EXPECT_EQ(WithoutBreaks(Read(u"t")), points);
}

TEST_F(QueryTest, LongValuesAtTheEdgesOfARangeAreWhole) {
  const Points points = {LongBytes(1, 10), LongBytes(2, 10), LongBytes(3, 20, 5), LongBytes(4, 30)};
  Store(u"t", points);
  const TestTrace trace = OpenTrace(u"t");
  EXPECT_EQ(Read(trace, 14, 16), (Points{points[1], points[2]}));
  EXPECT_EQ(Read(trace, 15, 20), (Points{points[1], points[2]}));
  EXPECT_EQ(Read(trace, 40, 0), (Points{points[3]}));
}

TEST_F(QueryTest, ValueWithAMissingPieceIsABreak) {
  Store(u"t", {LongBytes(1, 10), LongBytes(2, 20)});
  // u32 database | u32 trace | u32 metakey | u32 index
  const Match second_page([](const Message& request) {
    return Match(RequestCode::kGetPage)(request) && request.body()[12] == 1;
  });
  proxy_.Fail(second_page.Always(), E_FAIL);
  EXPECT_EQ(Read(u"t"), (Points{Break(10), Break(10), Break(10), LongBytes(2, 20)}));
}

// A value of bytes at 15 has two pieces, of which the server can supply only the first: its
// MetaBlock ends after it, or the page of the second fails. A read request agrees with the query.
TEST_F(QueryTest, AValueWithoutItsLastPieceIsABreak) {
  // 1 at 10, then piece 1 of 2.
  const std::string first_page = "58 00 04 0100 1700" + Time(10) + "000000000000F03F" +
                                 "72 00 04 0100 1800" + Time(15) + "0100 0200 0300 AABBCC";
  const RawPage second_piece{1, 15, 15, "72 00 04 0100 1800" + Time(15) + "0200 0200 0300 DDEEFF",
                             true};
  // 3 at 40, in the next MetaBlock.
  const RawPage next_metablock{1, 40, 40, "58 00 04 0100 1700" + Time(40) + "0000000000000840"};
  struct Row {
    std::u16string_view name;
    std::vector<RawPage> pages;
    bool second_page_fails;
  };
  const Row rows[] = {
      {u"cut", {{2, 10, 15, first_page}, next_metablock}, false},
      {u"failed", {{2, 10, 15, first_page}, second_piece, next_metablock}, true},
  };
  // Of the first MetaBlock. u32 database | u32 trace | u32 metakey | u32 index
  const Match second_page([](const Message& request) {
    return Match(RequestCode::kGetPage)(request) && request.body()[12] == 1;
  });
  for (const Row& row : rows) {
    StoreRaw(row.name, row.pages);
    if (row.second_page_fails) proxy_.Fail(second_page.Always(), E_FAIL);
    const ComPtr<KeepingReceiver> receiver = MakeCom<KeepingReceiver>();
    const TestTrace trace = OpenTrace(row.name, ComPtr<TraceReceiver>(receiver.get()));
    ASSERT_EQ(Read(trace), (Points{Number(1, 10), Break(15), Break(40), Number(3, 40)}));
    ASSERT_EQ(Read(trace, 0, 12), (Points{Number(1, 10), Break(15)}));

    const std::pair<std::uint64_t, std::uint64_t> ranges[] = {{0, 0},   {0, 12}, {12, 12}, {15, 15},
                                                              {15, 12}, {12, 0}, {20, 0}};
    for (const auto& [start, end] : ranges) {
      const auto answered = std::ssize(receiver->answers());
      std::uint32_t id = 0;
      ASSERT_EQ(trace->RequestPoints(start, end, &id), S_OK);
      ASSERT_TRUE(receiver->WaitForAnswers(answered + 1));
      EXPECT_EQ(receiver->answers().back().result, S_OK) << start << " to " << end;
      EXPECT_EQ(WithPiecesJoined(std::exchange(receiver->kept, {})), Read(trace, start, end))
          << std::string(row.name.begin(), row.name.end()) << " " << start << " to " << end;
    }
  }
}

TEST_F(QueryTest, MarkRepeatsTheValueThatStillHolds) {
  const Point first = LongBytes(1, 10);
  const Point second{VarData("next"), 30};
  {
    const TestLogger logger = OpenLogger(u"t");
    Log(logger, {first});
    const VarData end_of_data = Break(0).value;
    ASSERT_EQ(logger->LogValue(&end_of_data, 20, 20, 0), S_OK);
    Log(logger, {second});
  }
  const Points held = {{first.value, 20}, Break(30), second};
  EXPECT_EQ(Read(u"t", 25), held);
  EXPECT_EQ(Read(u"t"), (Points{Break(10), first, held[0], held[1], held[2]}));
}

TEST_F(QueryTest, CancelEndsWithTheCurrentPage) {
  const Points points = Ramp(1);
  Store(u"t", points);
  const ComPtr<IZeltoTraceQuery> query = Query();
  EXPECT_EQ(query->Cancel(), S_OK);
  const Points read = WithoutBreaks(Drain(*query));
  ASSERT_GT(read.size(), 0U);
  ASSERT_LT(read.size(), points.size());
  EXPECT_TRUE(std::equal(read.begin(), read.end(), points.begin()));
}

TEST_F(QueryTest, LostConnectionNeverLooksLikeTheEnd) {
  Store(u"numbers", Ramp(1));
  Store(u"bytes", {LongBytes(1, 10)});
  const TestTrace numbers = OpenTrace(u"numbers");
  const TestTrace bytes = OpenTrace(u"bytes");
  const std::uint64_t start = 20;
  const std::uint64_t end = 0;
  const std::uint64_t interval = 7;
  const QueryOptions grid{1e-6, Interpolation::kLinear};
  std::vector<ComPtr<IZeltoTraceQuery>> queries(4);
  ASSERT_EQ(numbers->CreateQuery(0, 0, 0, queries[0].Put()), S_OK);
  ASSERT_EQ(numbers->CreateQueryEx(&start, &end, 0, &grid, queries[1].Put()), S_OK);
  ASSERT_EQ(numbers->CreateQueryRs(&start, &end, &interval, 0, queries[2].Put()), S_OK);
  ASSERT_EQ(bytes->CreateQuery(0, 0, 0, queries[3].Put()), S_OK);

  proxy_.BeginOutage();
  for (const auto& query : queries) Drain(*query, ZELTO_E_DISCONNECTED);
  proxy_.EndOutage();
  ASSERT_TRUE(numbers.events().WaitFor(ConnectEvent::kReconnected));
  for (const auto& query : queries) EXPECT_EQ(Drain(*query, ZELTO_E_DISCONNECTED), Points());
}

TEST_F(QueryTest, NaturalResamplingFollowsTheTrace) {
  const Points points = {Number(1, 10 * kSecond, 5), Number(2, 20 * kSecond, 6)};
  Store(u"t", points, {.info = {.mask = TraceInfo::kStepped}});
  const QueryOptions natural{5, Interpolation::kNatural};
  EXPECT_EQ(
      Drain(*Query(5 * kSecond, 25 * kSecond, &natural)),
      (Points{{VarData(), 5 * kSecond, 5}, points[0], Number(1, 15 * kSecond, 5), points[1]}));
  const QueryOptions linear{5, Interpolation::kLinear};
  EXPECT_EQ(Drain(*Query(15 * kSecond, 15 * kSecond, &linear)),
            (Points{Number(1.5, 15 * kSecond, 5)}));
}

TEST_F(QueryTest, AModeWithoutANameInterpolatesLinearly) {
  Store(u"t", {Number(1, 10), Number(3, 30)}, {.info = {.mask = TraceInfo::kStepped}});
  for (const auto mode : {Interpolation{4}, Interpolation{0xFF}}) {
    const QueryOptions unnamed{1e-6, mode};
    EXPECT_EQ(Drain(*Query(10, 30, &unnamed)),
              (Points{Number(1, 10), Number(2, 20), Number(3, 30)}));
    // An interval that is no number gives one grid point.
    const QueryOptions once{std::numeric_limits<double>::quiet_NaN(), mode};
    EXPECT_EQ(Drain(*Query(20, 30, &once)), (Points{Number(2, 20)}));
  }
}

TEST_F(QueryTest, LinearResamplingIsExactAtPresentDayTimes) {
  // A double holds a time of this size only to 16 ticks, so the grid point would move by 7.
  constexpr std::uint64_t kStart = 133'000'000'000'000'000;
  Store(u"t", {Number(0, kStart), Number(1e9, kStart + 10 * kSecond)});
  const std::uint64_t grid = kStart + kSecond + 7;
  const QueryOptions linear{1, Interpolation::kLinear};
  const Points points = Drain(*Query(grid, grid, &linear));
  ASSERT_EQ(points.size(), 1U);
  EXPECT_DOUBLE_EQ(points[0].value.ToDouble(), 100'000'070);
}

TEST_F(QueryTest, StandardDeviationDoesNotCancelFarFromZero) {
  constexpr double kTotal = 1e12;
  const struct {
    const char16_t* trace;
    Points points;
    double mean;
    double deviation;
  } cases[] = {
      // The squares of the deviations from 3.75 add up to 4.75.
      {u"ordinary",
       {Number(2, 10), Number(4, 20), Number(4, 30), Number(5, 40)},
       3.75,
       std::sqrt(4.75 / 3)},
      // Each sample is 0.5 from the mean, whose square has more digits than a double.
      {u"totaliser",
       {Number(kTotal, 10), Number(kTotal + 1, 20), Number(kTotal, 30), Number(kTotal + 1, 40)},
       kTotal + 0.5,
       std::sqrt(1.0 / 3)},
      // The square of this value is not a finite double.
      {u"huge", {Number(1e300, 10), Number(1e300, 40)}, 1e300, 0},
  };
  // One interval, from 10 to 40, whose samples are the stored points.
  const std::uint64_t start = 40;
  const std::uint64_t interval = 30;
  for (const auto& c : cases) {
    Store(c.trace, c.points);
    ComPtr<IZeltoTraceQuery> query;
    ASSERT_EQ(NewTrace(c.trace)->CreateQueryRs(&start, &start, &interval, kTimeoutMs, query.Put()),
              S_OK);
    const Points intervals = Drain(*query);
    ASSERT_EQ(intervals.size(), 1U);
    const VarData& statistics = intervals[0].value;
    EXPECT_EQ(statistics.GetElement(Statistic::kMean).ToDouble(), c.mean);
    EXPECT_DOUBLE_EQ(statistics.GetElement(Statistic::kStdDev).ToDouble(), c.deviation);
  }
}

TEST_F(QueryTest, StatisticsOfAnIntervalInWhichTheDataBeginsCoverTheDataAfterItsBreak) {
  Store(u"logged", {Number(1, 15), Number(3, 25)});
  StoreWithoutBreak(u"bare");
  ASSERT_EQ(Read(u"bare"), (Points{Number(1, 15), Number(3, 25)}));
  const struct {
    const char16_t* trace;
    const char* row;
  } cases[] = {
      // Samples: the break, 1 at 15, and 2 at the interval's end.
      {u"logged", "2 1.5 1 2 0.707107"},
      // Nothing is known before the data, so nor are the statistics.
      {u"bare", "2 - - - -"},
  };
  const std::uint64_t start = 20;
  const std::uint64_t interval = 10;
  for (const auto& c : cases) {
    ComPtr<IZeltoTraceQuery> query;
    ASSERT_EQ(NewTrace(c.trace)->CreateQueryRs(&start, &start, &interval, kTimeoutMs, query.Put()),
              S_OK);
    const Points rows = Drain(*query);
    ASSERT_EQ(rows.size(), 1U);
    std::string shown;
    for (std::uint32_t i = 0; i < rows[0].value.GetCount(); ++i) {
      shown += (i == 0 ? "" : " ") + PointScript::Show(rows[0].value.GetElement(i));
    }
    EXPECT_EQ(rows[0].time, start);
    EXPECT_EQ(shown, c.row);
  }
}

TEST_F(QueryTest, StatisticsOfAnOpenRangeEndWithTheData) {
  Store(u"t", {Number(1, 10), Number(3, 20), Number(8, 25)});
  const TestTrace trace = OpenTrace(u"t");
  ComPtr<IZeltoTraceQuery> query;
  const auto create = [&](std::uint64_t start, std::uint64_t end, std::uint64_t interval) {
    return trace->CreateQueryRs(&start, &end, &interval, kTimeoutMs, query.Put());
  };
  EXPECT_EQ(create(20, 30, 0), E_INVALIDARG);
  EXPECT_EQ(create(20, 30, std::numeric_limits<std::uint64_t>::max()), E_INVALIDARG);
  EXPECT_EQ(create(20, 19, 10), E_INVALIDARG);
  EXPECT_EQ(create(3, 5, 2), ZELTO_E_NO_MORE_DATA);

  ASSERT_EQ(create(20, 0, 10), S_OK);
  const Points intervals = Drain(*query);
  ASSERT_EQ(intervals.size(), 2U);
  EXPECT_EQ(intervals[0].time, 20U);
  EXPECT_EQ(intervals[0].value.GetElement(Statistic::kEndValue).ToDouble(), 3);
  EXPECT_EQ(intervals[0].value.GetElement(Statistic::kStdDev).ToDouble(), std::sqrt(2.0));
  EXPECT_EQ(intervals[1].value.GetElement(Statistic::kMean).ToDouble(), 5.5);
}

}  // namespace
}  // namespace jxhist::test
