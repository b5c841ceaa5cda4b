/*
 * Checks that a trace returns exactly the stored points while it fetches, caches and drops pages.
 * Most tests store a Ramp through a logger, read it back through queries and let the proxy between
 * client and server hold, alter, refuse or count messages. Creating a query refreshes the table of
 * MetaBlocks, so a proxy rule for that refresh has to be in place before the query is made. A
 * query that is already open goes on with what it knew, which several tests use to compare an old
 * walk with a new read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "harness/trace_fixture.h"
#include "harness/wait.h"
#include "values/byte_reader.h"
#include "values/byte_writer.h"

namespace jxhist::test {
namespace {

constexpr std::u16string_view kTrace = u"level";
// Lies beyond the latest time used here, 45000, so a query up to it also covers points stored
// after it was created.
constexpr std::uint64_t kFarFuture = 1'000'000'000;

// The numbers from `first` to `last`, each at ten times itself. About 440 fill a page.
Points Ramp(int first, int last, double offset = 0) {
  // The offset changes the values but not the times: Ramp(1, 2, 0.5) gives 1.5 at 10 and 2.5 at
  // 20.
  Points points;
  for (int i = first; i <= last; ++i) points.push_back(Number(i + offset, i * 10ULL));
  return points;
}

class TracePagesTest : public TraceFixture {
 protected:
  // Breaks are removed because a read also returns them, and a Ramp has none to compare them with.
  static Points Values(const TestTrace& trace) { return WithoutBreaks(Read(trace)); }

  // An end of 0 reads up to the latest data. The caller keeps the query, and with it the state of
  // the trace at this moment.
  static ComPtr<IZeltoTraceQuery> Query(const TestTrace& trace, std::uint64_t end = 0) {
    ComPtr<IZeltoTraceQuery> query;
    EXPECT_EQ(trace->CreateQuery(0, end, kTimeoutMs, query.Put()), S_OK);
    return query;
  }

  // Has the next refresh end with these bytes in place of "no value".
  void ReportNewestValue(std::string_view hex) {
    proxy_.Rewrite(RequestCode::kRefreshMetablocks, [bytes = FromHex(hex)](const Message& reply) {
      MessageBuffer changed = reply.bytes;
      // The reply ends with a single byte when there is no newest value; that byte makes way for
      // the new ones.
      changed.Shrink(1);
      ByteWriter(changed).WriteBytes(bytes);
      return changed;
    });
  }
};

TEST_F(TracePagesTest, AsksOnlyForWhatItLacks) {
  Store(kTrace, Ramp(1, 1000));
  const TestTrace trace = OpenTrace(kTrace);
  EXPECT_EQ(Values(trace), Ramp(1, 1000));
  // Two full pages hold about 880 of the 1000 points. The rest lie in the page still being
  // written, which arrives without a page request.
  EXPECT_EQ(proxy_.Count(RequestCode::kGetPage), 2);

  proxy_.ClearRequests();
  proxy_.Rewrite(RequestCode::kRefreshMetablocks, [](const Message& reply) {
    // A reply this short cannot carry the points of the open page again, so the trace must have
    // kept them from the first read.
    EXPECT_LT(reply.body().size(), 100);
    return reply.bytes;
  });
  EXPECT_EQ(Values(trace), Ramp(1, 1000));
  EXPECT_EQ(proxy_.Count(RequestCode::kGetPage), 0);
  EXPECT_EQ(proxy_.Count(RequestCode::kEnumerateMetablocks), 0);

  std::uint32_t count = 0;
  EXPECT_EQ(trace->GetPointCount(0, 0, kTimeoutMs, &count), S_OK);
  // The count includes breaks, so it is compared with the unfiltered read and not with Values.
  EXPECT_EQ(count, Read(trace).size());
}

TEST_F(TracePagesTest, TheRecordsAtTheEndTimeGoOnAcrossPages) {
  Points points;
  for (int i = 0; i < 1000; ++i) points.push_back(Number(i, 50));
  Store(kTrace, points);
  // These begin at time 60, just past the end time. The walk has to cross several pages of records
  // at 50 and still stop before them.
  Store(kTrace, Ramp(6, 1000));
  EXPECT_EQ(WithoutBreaks(Read(kTrace, 50, 50)), points);
}

TEST_F(TracePagesTest, TheNewestValueIsReadButNeverKept) {
  Store(kTrace, {Number(1, 10, 5)});
  const TestTrace trace = OpenTrace(kTrace);
  const Point stored = Number(1, 10, 5);

  // Its flags announce a quality, which it does not have.
  ReportNewestValue("03 08 1400000000000000 0000000000000040");
  // This query is created while the reported value is 2 at time 20 (hex 14). It must still deliver
  // that value after later refreshes have reported others.
  const auto holder = Query(trace);
  ReportNewestValue("04 00 1E00000000000000 FF");
  EXPECT_EQ(Values(trace), (Points{stored, {VarData::FromBits(VarTag::kBool, 1), 30, 5}}));
  // Hex 0A is time 10, which the stored point already has, so the reported value is left out.
  ReportNewestValue("03 00 0A00000000000000 0000000000000040");
  EXPECT_EQ(Values(trace), Points{stored});
  // No value is reported this time. A value kept from an earlier refresh would show up here as a
  // second point.
  EXPECT_EQ(Values(trace), Points{stored});
  // The reported value comes out with the 5 of the stored point, although its own bytes carry
  // none.
  EXPECT_EQ(WithoutBreaks(Drain(*holder)), (Points{stored, Number(2, 20, 5)}));

  ReportNewestValue("06 00 2800000000000000");
  std::uint32_t id = 0;
  ASSERT_EQ(trace->RequestPoints(0, 0, &id), S_OK);
  ASSERT_TRUE(trace.receiver->WaitForAnswers());
  // Requests deliver the newest value as well: hex 28 is time 40, and it comes last.
  EXPECT_EQ(trace.receiver->answers().front().points.back().time, 40);
}

TEST_F(TracePagesTest, APageThatClosesWhileItIsHeldHidesNothing) {
  Store(kTrace, Ramp(1, 10));
  const TestTrace trace = OpenTrace(kTrace);
  // The query takes hold of the page while it has 10 records. The next Store fills and closes that
  // page, and the holder must neither see the growth nor keep others from seeing it.
  const auto holder = Query(trace, kFarFuture);
  Store(kTrace, Ramp(11, 1000));

  EXPECT_EQ(Values(trace), Ramp(1, 1000));
  EXPECT_EQ(WithoutBreaks(Drain(*holder)), Ramp(1, 10));
  // Draining the holder lets go of its old view of the page, which must not replace the complete
  // one.
  EXPECT_EQ(Values(trace), Ramp(1, 1000));
}

TEST_F(TracePagesTest, LostLateAndDamagedUpdatesDoNoHarm) {
  Store(kTrace, Ramp(1, 10));
  const TestTrace trace = OpenTrace(kTrace);
  EXPECT_EQ(Values(trace), Ramp(1, 10));

  proxy_.Hold(ReplyCode::kMetablockUpdate);
  Store(kTrace, Ramp(11, 20));
  Store(kTrace, Ramp(21, 1000));
  // The updates are still held back, so this read can only be complete if the refresh for the
  // query brings what they would have brought.
  EXPECT_EQ(Values(trace), Ramp(1, 1000));
  ASSERT_TRUE(proxy_.WaitForHeld());
  proxy_.ReleaseHeld();
  // The released updates are now older than what the trace knows and must not take it back to
  // fewer points.
  EXPECT_EQ(Values(trace), Ramp(1, 1000));

  const auto truncate = [](const Message& message) {
    return MessageBuffer(message.bytes.Bytes().first(message.bytes.Size() - 1));
  };
  // This must precede the Store, which causes the update to be sent. The damaged refresh below
  // then fails one CreateQuery, and the read after it is complete again.
  proxy_.Rewrite(ReplyCode::kMetablockUpdate, truncate);
  Store(kTrace, Ramp(1001, 2000));
  proxy_.Rewrite(RequestCode::kRefreshMetablocks, truncate);
  ComPtr<IZeltoTraceQuery> query;
  EXPECT_EQ(trace->CreateQuery(0, 0, kTimeoutMs, query.Put()), ZELTO_E_BAD_REPLY);
  EXPECT_EQ(Values(trace), Ramp(1, 2000));
}

TEST_F(TracePagesTest, NothingCachedIsTrustedOnceTheServerReportsAChange) {
  Store(kTrace, Ramp(1, 600));
  const TestTrace trace = OpenTrace(kTrace);
  const auto report_change = [](const Message& message) {
    return ServerMessage(message.id(), ReplyCode::kMetablocksChanged, FromHex("00"));
  };
  EXPECT_EQ(Values(trace), Ramp(1, 600));

  proxy_.Answer(RequestCode::kRefreshMetablocks, report_change);
  EXPECT_EQ(Values(trace), Ramp(1, 600));
  // 600 points make one full page and an open one, so each read from scratch costs one page
  // request: one before the report, one after it.
  EXPECT_EQ(proxy_.Count(RequestCode::kGetPage), 2);

  proxy_.Rewrite(ReplyCode::kMetablockUpdate, report_change);
  Store(kTrace, Ramp(601, 610));
  EXPECT_EQ(Values(trace), Ramp(1, 610));
  EXPECT_EQ(proxy_.Count(RequestCode::kGetPage), 3);
}

TEST_F(TracePagesTest, ATraceLoggedAnewDuringAnOutageIsReadAnew) {
  Store(kTrace, Ramp(1, 1000));
  const TestTrace trace = OpenTrace(kTrace);
  // Keeps the old pages in use across the outage, so that they are still there to be confused with
  // the new ones.
  const auto holder = Query(trace);
  EXPECT_EQ(Values(trace), Ramp(1, 1000));

  server_.Stop();
  ASSERT_TRUE(trace.events().WaitFor(ConnectEvent::kDisconnected));
  for (const auto& file : std::filesystem::directory_iterator(server_.data_dir())) {
    std::filesystem::remove_all(file);
  }
  server_.Start();
  TraceInfo info;
  // The trace reopens by itself after the restart. Reading before GetInfo succeeds would test the
  // outage instead of the new data.
  ASSERT_TRUE(WaitUntil([&] { return Succeeded(trace->GetInfo(&info)); }));
  EXPECT_EQ(Values(trace), Points());

  // The new pages have the keys and the lengths of the old.
  Store(kTrace, Ramp(1, 1000, 0.5));
  EXPECT_EQ(Values(trace), Ramp(1, 1000, 0.5));
}

TEST_F(TracePagesTest, APageThatCannotBeHadLeavesABreakInThatWalkOnly) {
  const Points all = Ramp(1, 2000);
  Store(kTrace, all);
  const auto breaks = [](const Points& points) {
    return points.size() - WithoutBreaks(points).size();
  };
  const Proxy::Responder refusals[] = {
      [](const Message& request) { return StatusReply(request, E_FAIL); },
      [](const Message& request) {
        // The first two bytes are 0x1001 in little-endian order, that is 4097, the number of zero
        // bytes that follow. The reply reports success, so only its content can get it refused.
        return SuccessReply(request, FromHex("0110" + std::string(2 * 4097, '0')));
      }};
  for (const Proxy::Responder& refusal : refusals) {
    const TestTrace trace = OpenTrace(kTrace);
    proxy_.Answer(Match(RequestCode::kGetPage).Nth(2), refusal);
    const Points partial = Read(trace);
    // The second read asks for the refused page again, which shows that the failure was not
    // cached.
    const Points whole = Read(trace);
    EXPECT_EQ(WithoutBreaks(whole), all);
    EXPECT_EQ(breaks(partial), breaks(whole) + 1);
    // The partial read lacks the records of one page but has one break more, so the difference is
    // a page less one.
    EXPECT_NEAR(static_cast<double>(whole.size() - partial.size()), 440, 20);
    EXPECT_EQ(partial.back(), all.back());
  }
}

// The server may let go of pages that a walk has read, and of the rest of their MetaBlock. The walk
// goes on from the next page that the table lists.
TEST_F(TracePagesTest, AWalkGoesOnWhenTheFrontOfItsMetablockIsLetGo) {
  Store(kTrace, Ramp(1, 2000));
  const TestTrace trace = OpenTrace(kTrace);
  // Created before the table changes, so this walk already has the first page, which later queries
  // no longer find.
  const auto walking = Query(trace);
  // The next refresh has the MetaBlock begin with its second page, after that of the walk.
  proxy_.Rewrite(RequestCode::kRefreshMetablocks, [](const Message& reply) {
    // u32 id | u8 code | u8 status | u16 used length | u16 records |
    // u32 mask | u32 metakey | u32 first page index
    constexpr std::size_t kFirstPageIndex = 18;
    constexpr std::uint32_t kSecondPage = 1;
    MessageBuffer changed = reply.bytes;
    changed.WriteAt(kFirstPageIndex, &kSecondPage, sizeof kSecondPage);
    return changed;
  });
  const Points later = Values(trace);
  EXPECT_NEAR(2000.0 - static_cast<double>(later.size()), 440, 20);
  // With 1560 points left, for example, the first of them must be 441.
  EXPECT_EQ(later, Ramp(2001 - static_cast<int>(later.size()), 2000));
  EXPECT_EQ(WithoutBreaks(Drain(*walking)), Ramp(1, 2000));
}

TEST_F(TracePagesTest, AWalkGoesOnWhenItsMetablockIsLetGo) {
  Store(kTrace, Ramp(1001, 2000));
  // Older values begin another MetaBlock, which comes first in the table.
  Store(kTrace, Ramp(1, 1000));
  const TestTrace trace = OpenTrace(kTrace);
  const auto walking = Query(trace);
  // From now on the table is loaded anew for each query, without its first MetaBlock.
  proxy_.Answer(Match(RequestCode::kRefreshMetablocks).Always(), [](const Message& request) {
    return ServerMessage(request.id(), ReplyCode::kMetablocksChanged, FromHex("00"));
  });
  proxy_.Rewrite(Match(RequestCode::kEnumerateMetablocks).Always(), [](const Message& reply) {
    // u32 id | u8 code | u8 status | u16 n | n MetaBlocks, each of them u32 mask | u32 metakey |
    // u32 first and last index | u64 start and end time | u32 m | m pages of 24 bytes
    constexpr std::size_t kHeader = 6;
    constexpr std::size_t kBeforePageCount = 32;
    constexpr std::size_t kPageSize = 24;
    ByteReader reader(reply.bytes.Bytes());
    reader.Skip(kHeader);
    const auto count = reader.Read<std::uint16_t>();
    reader.Skip(kBeforePageCount);
    // Skips the pages of the first MetaBlock, whose number varies, so that Rest begins with the
    // second MetaBlock.
    reader.Skip(reader.Read<std::uint32_t>() * kPageSize);
    MessageBuffer changed;
    ByteWriter(changed)
        .WriteBytes(reply.bytes.Bytes().first(kHeader))
        .Write<std::uint16_t>(count - 1)
        .WriteBytes(reader.Rest());
    return changed;
  });
  EXPECT_EQ(Values(trace), Ramp(1001, 2000));

  // The walk had the first page of the MetaBlock, and goes on with the next.
  const Points walked = WithoutBreaks(Drain(*walking));
  // Also guards the subtraction below, which is unsigned and would wrap for a shorter walk.
  ASSERT_GT(walked.size(), 1000U);
  const auto first_page = static_cast<int>(walked.size() - 1000);
  EXPECT_NEAR(first_page, 440, 20);
  // With 1440 points walked the expected values are 1 to 440 and then 1001 to 2000; 441 to 1000
  // went with their MetaBlock.
  Points expected = Ramp(1, first_page);
  const Points next = Ramp(1001, 2000);
  expected.insert(expected.end(), next.begin(), next.end());
  EXPECT_EQ(walked, expected);
}

TEST_F(TracePagesTest, AMissingFirstPageDoesNotCostItsWholeMetablock) {
  Store(kTrace, Ramp(1, 10));
  // Begins at time 50, before the last stored time of 100, and so starts a second MetaBlock. Its
  // first page is the one refused below.
  Store(kTrace, Ramp(5, 1000));
  const TestTrace trace = OpenTrace(kTrace);
  proxy_.Fail(Match(RequestCode::kGetPage).Nth(2), E_FAIL);
  EXPECT_EQ(Read(trace).back(), Number(1000, 10000));
}

TEST_F(TracePagesTest, ALostConnectionIsNotTheEndOfTheData) {
  Store(kTrace, Ramp(1, 2000));
  const TestTrace trace = OpenTrace(kTrace);
  proxy_.CutBefore(Match(RequestCode::kGetPage).Nth(2));
  EXPECT_FALSE(Drain(*Query(trace), ZELTO_E_DISCONNECTED).empty());

  TraceInfo info;
  ASSERT_TRUE(WaitUntil([&] { return Succeeded(trace->GetInfo(&info)); }));
  // 2000 points fill four pages. Even if the page read before the cut is still cached, the count
  // needs a second request and meets the cut.
  proxy_.CutBefore(Match(RequestCode::kGetPage).Nth(2));
  std::uint32_t count = 0;
  EXPECT_EQ(trace->GetPointCount(0, 0, kTimeoutMs, &count), ZELTO_E_DISCONNECTED);
}

TEST_F(TracePagesTest, ATraceThatCannotBeReopenedIsNotTheEndOfTheData) {
  Store(kTrace, Ramp(1, 2000));
  const TestTrace trace = OpenTrace(kTrace);
  const auto query = Query(trace);
  proxy_.Fail(Match(RequestCode::kOpenTrace).Always(), E_FAIL);
  proxy_.CutAll();
  // Waits until reopening has been tried, so that the query is drained while the trace cannot come
  // back.
  ASSERT_TRUE(proxy_.WaitFor(RequestCode::kOpenTrace));
  EXPECT_FALSE(Drain(*query, ZELTO_E_DISCONNECTED).empty());
}

TEST_F(TracePagesTest, TheLastValueIsThatOfTheMetablockBeingWritten) {
  const TestTrace trace = OpenTrace(kTrace);
  const auto last_value = [&] {
    // Starts from 9, a number that no expected result contains, so a call that leaves an output
    // unwritten is noticed.
    std::pair<std::uint32_t, std::uint32_t> flag_and_tag(9, 9);
    EXPECT_EQ(trace->GetLastValue(kTimeoutMs, &flag_and_tag.first, &flag_and_tag.second), S_OK);
    return flag_and_tag;
  };
  EXPECT_EQ(last_value(), std::pair(0U, 0U));
  Store(kTrace, Ramp(5, 6));
  EXPECT_EQ(last_value(), std::pair(0U, 3U));
  // Time 20 lies before 50 and 60, so this value is not the latest in time, but it is in the
  // MetaBlock written last. The first number turns 1 with kStepped, the second follows the type of
  // the value.
  Store(kTrace, {{VarData::FromBits(VarTag::kBool, 1), 20}},
        {.info = {.mask = TraceInfo::kStepped}});
  EXPECT_EQ(last_value(), std::pair(1U, 2U));
}

TEST_F(TracePagesTest, ReadersBesideAWriterSeeAllThatWasStoredAndNoHole) {
  constexpr int kBatch = 150;
  constexpr int kTotal = 30 * kBatch;
  const TestTrace trace = OpenTrace(kTrace);
  std::atomic<int> stored = 0;
  const auto read = [&] {
    for (int known = 0; known < kTotal;) {
      // Taken before the read: everything counted here must be found, while points stored during
      // the read may appear as well.
      known = stored;
      const Points points = WithoutBreaks(Read(trace, 0, kFarFuture));
      ASSERT_GE(points.size(), known);
      for (std::size_t i = 0; i < points.size(); ++i) ASSERT_EQ(points[i].time, (i + 1) * 10);
    }
  };
  const std::jthread readers[] = {std::jthread(read), std::jthread(read)};
  // The count grows only after Store has returned, so readers never expect points that are not yet
  // stored. The threads join on leaving the scope, before `stored` and `trace` are destroyed.
  for (; stored < kTotal; stored += kBatch) Store(kTrace, Ramp(stored + 1, stored + kBatch));
}

}  // namespace
}  // namespace jxhist::test
