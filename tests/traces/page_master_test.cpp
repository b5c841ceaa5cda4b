// How loggers and traces share a trace, and what they hear of its connection.

#include <gmock/gmock.h>

#include <thread>

#include "harness/trace_fixture.h"
#include "platform/event.h"
#include "support/hex.h"

namespace jxhist::test {
namespace {

using enum ConnectEvent;
using Entry = EventLog::Entry;
using testing::ElementsAre;

// Nothing here happens only because a timer has run out.
class PageMasterTest : public TraceFixture {
 protected:
  PageMasterTest() : TraceFixture({{"LogPeriod", 600'000}, {"SlowLogPeriod", 600'000}}) {
    // Set again for each test, as RetryOften() may have shortened it in the one before.
    SetConnectRetryWait(std::chrono::minutes(10));
  }

  static void RetryOften() { SetConnectRetryWait(std::chrono::milliseconds(10)); }

  // Returns when the master has started.
  TestTrace StartTrace() const {
    TestTrace trace = NewTrace(u"flow");
    Read(trace);
    return trace;
  }

  // What a trace hears that comes to the master now.
  std::vector<Entry> HeardByNewcomer(const Entry& last) const {
    const std::u16string name = Name(u"flow");
    const std::u16string database(kDatabase);
    const auto receiver = MakeCom<TraceReceiver>();
    ComPtr<IZeltoTrace> trace;
    EXPECT_EQ(NewZeltoTraceEx(0, name.c_str(), receiver.get(), trace.Put(),
                              proxy_.computer().c_str(), database.c_str()),
              S_OK);
    // The list is taken as soon as this entry arrives, so last must be the final one that the test
    // expects.
    EXPECT_TRUE(receiver->events().WaitFor(last.event, last.result));
    return receiver->events().entries();
  }

  // The rule asks refused_ at each request, so a test can switch the fault on, move it to another
  // request or end it by a single assignment.
  void FailWhileRefused(RequestCode code) {
    const auto refused = [this, code](const Message& request) {
      return Match(code)(request) && refused_ == code;
    };
    proxy_.Fail(Match(refused).Always(), E_FAIL);
  }

  Points Stored() const { return WithoutBreaks(Read(u"flow")); }

  const Points values_{Number(1, 10), Number(2, 20)};
  // Atomic because a test changes it while the proxy may be matching a request.
  std::atomic<RequestCode> refused_{};
};

TEST_F(PageMasterTest, IdleUsersHearOfTheLossAndTheReturn) {
  const TestTrace trace = StartTrace();
  const TestLogger logger = OpenLogger(u"flow");
  for (std::size_t round = 1; round <= 2; ++round) {
    proxy_.BeginOutage();
    // The round is passed as the number of occurrences, as the event of the first round would
    // otherwise satisfy the second.
    ASSERT_TRUE(trace.events().WaitFor(kDisconnected, S_OK, round));
    ASSERT_TRUE(logger.events().WaitFor(kDisconnected, S_OK, round));
    TraceInfo info{.mask = TraceInfo::kTimeType};
    EXPECT_EQ(trace->GetInfo(&info), ZELTO_E_DISCONNECTED);

    proxy_.EndOutage();
    ASSERT_TRUE(trace.events().WaitFor(kReconnected, S_OK, round));
    ASSERT_TRUE(logger.events().WaitFor(kReconnected, S_OK, round));
    EXPECT_EQ(trace->GetInfo(&info), S_OK);
    // One reopening per outage, although a trace and a logger both use it.
    EXPECT_EQ(proxy_.Count(RequestCode::kOpenTrace), round);
  }
}

TEST_F(PageMasterTest, TheRequestThatReopensTheTraceCarriesTheNewHandles) {
  Store(u"flow", values_);
  const TestTrace trace = StartTrace();
  // The attempt that follows the cut fails, and the next is ten minutes away. So it must be the
  // read below that reopens the trace.
  proxy_.Fail(RequestCode::kOpenTrace, E_FAIL);
  proxy_.CutAll();
  ASSERT_TRUE(proxy_.WaitFor(RequestCode::kOpenTrace));

  EXPECT_EQ(WithoutBreaks(Read(trace)), values_);
  EXPECT_TRUE(trace.events().WaitFor(kReconnected));
}

TEST_F(PageMasterTest, ALateUserHearsThatTheTraceIsOpenAndThenTheLastStatus) {
  const TestTrace first = StartTrace();
  const Entry requested{kTraceRequested};
  const Entry open{kTraceOpen};
  const Entry is_new{kTraceOpen, ZELTO_S_NEW_TRACE};
  // The last status is a third entry when it differs from a plain open. After the reconnection
  // below it does not, and two entries are left.
  EXPECT_THAT(HeardByNewcomer(is_new), ElementsAre(requested, open, is_new));
  EXPECT_EQ(OpenLogger(u"flow").events().Count(kTraceOpen, ZELTO_S_NEW_TRACE), 0);

  proxy_.BeginOutage();
  ASSERT_TRUE(first.events().WaitFor(kDisconnected));
  EXPECT_THAT(HeardByNewcomer({kDisconnected}), ElementsAre(requested, open, Entry{kDisconnected}));

  proxy_.EndOutage();
  ASSERT_TRUE(first.events().WaitFor(kReconnected));
  EXPECT_THAT(HeardByNewcomer(open), ElementsAre(requested, open));
}

TEST_F(PageMasterTest, ASecondLoggerFollowsAsSoonAsTheFirstHasSentItsValues) {
  TestLogger first = OpenLogger(u"flow");
  TestLogger second = NewLogger(u"flow");
  // The first logger is still the writer, so the second is refused and its value has to wait until
  // the trace opens for it.
  ASSERT_TRUE(second.events().WaitFor(kTraceRequested, ZELTO_E_ATTACH_FAILED));
  Log(first, {values_[0]});
  Log(second, {values_[1]});
  EXPECT_EQ(second.events().Count(kTraceOpen), 0);

  // The retry wait is ten minutes, so the opening that follows comes from this release and not
  // from a timer.
  first.Release();
  ASSERT_TRUE(second.events().WaitFor(kTraceOpen));
  second.Release();
  EXPECT_EQ(Stored(), values_);
}

TEST_F(PageMasterTest, ALoggerThatTheServerTurnedAwayIsAcceptedOnItsRetry) {
  RetryOften();
  const TestTrace trace = StartTrace();
  // Each fault spends one attempt: the first stops at the permission, the second gets it and stops
  // at SetInfo, the third succeeds. That makes two failures.
  proxy_.Fail(RequestCode::kRequestWritePermissions, E_FAIL);
  proxy_.Fail(RequestCode::kSetInfo, E_FAIL);
  TestLogger logger = OpenLogger(u"flow", {.info = {.headerAttr = 7, .timeType = 1}});
  EXPECT_EQ(logger.events().Count(kTraceRequested, ZELTO_E_ATTACH_FAILED), 2);
  // The mask, the header attribute and the time type, but no name.
  EXPECT_THAT(Hex(proxy_.Requests(RequestCode::kSetInfo).back().body().subspan(8)),
              "04 02 00 00 07 00 00 00 00 00 00 00 01");

  Log(logger, values_);
  logger.Release();
  EXPECT_EQ(Stored(), values_);
}

TEST_F(PageMasterTest, ALoggerThatJoinsAConnectingReaderIsOpenOnlyOnceItIsTheWriter) {
  RetryOften();
  FailWhileRefused(RequestCode::kOpenTraces);
  FailWhileRefused(RequestCode::kRequestWritePermissions);
  refused_ = RequestCode::kOpenTraces;
  const TestTrace trace = NewTrace(u"flow");
  ASSERT_TRUE(trace.events().WaitFor(kOpeningTrace, E_FAIL));
  TestLogger logger = NewLogger(u"flow");
  ASSERT_TRUE(logger.events().WaitFor(kOpeningTrace, E_FAIL));
  Log(logger, values_);

  refused_ = RequestCode::kRequestWritePermissions;
  EXPECT_THAT(Read(trace), testing::IsEmpty());
  // A second request shows that the first was refused and retried, so the count of zero below is
  // not just taken too early.
  ASSERT_TRUE(proxy_.WaitFor(RequestCode::kRequestWritePermissions, 2));
  EXPECT_EQ(logger.events().Count(kTraceOpen), 0);
  // Readers do not wait for the logger, not even those that come later.
  EXPECT_THAT(Stored(), testing::IsEmpty());

  refused_ = RequestCode{};
  ASSERT_TRUE(logger.events().WaitFor(kTraceOpen));
  logger.Release();
  EXPECT_EQ(Stored(), values_);
}

class ReleaseWhenOpenTest : public PageMasterTest, public testing::WithParamInterface<bool> {};

TEST_P(ReleaseWhenOpenTest, LosesNothingFromInsideTheCallback) {
  // The logger joins a running master in one case and is the first user of the trace in the other.
  const TestTrace trace = GetParam() ? StartTrace() : TestTrace();
  TestLogger logger;
  Event created;
  logger.receiver->On(kTraceOpen, [&] {
    // The trace may open before NewLogger() has returned, when logger.object is still empty and
    // there would be nothing to log to or release.
    created.Wait();
    Log(logger, values_);
    logger.Release();
  });
  logger.object = NewLogger(u"flow", {.receiver = logger.receiver}).object;
  created.Set();
  ASSERT_TRUE(logger.events().WaitFor(kTraceOpen));
  EXPECT_EQ(Stored(), values_);
}

INSTANTIATE_TEST_SUITE_P(WithAReader, ReleaseWhenOpenTest, testing::Bool());

TEST_F(PageMasterTest, ALoggerThatLeavesWhileItsTraceOpensGivesThePermissionBack) {
  proxy_.Hold(RequestCode::kOpenTraces);
  TestLogger logger = NewLogger(u"flow");
  ASSERT_TRUE(proxy_.WaitForHeld());
  // The open request is still unanswered here. Once it succeeds nobody wants the trace any more,
  // so the permission and the trace must be handed back and the connection closed.
  logger.Release();
  proxy_.ReleaseHeld();
  EXPECT_TRUE(proxy_.WaitFor(RequestCode::kReleaseWriter));
  EXPECT_TRUE(proxy_.WaitFor(RequestCode::kReleaseTrace));
  EXPECT_TRUE(WaitUntil([this] { return proxy_.ConnectionCount() == 0; }));
}

TEST_F(PageMasterTest, UsersComeAndGoOnManyThreads) {
  RetryOften();
  constexpr std::uint64_t kRounds = 20;
  Points logged;
  {
    // Leaving the block asks each thread to stop and joins it, so the final read runs without
    // them.
    std::vector<std::jthread> readers;
    for (int count = 0; count < 3; ++count) {
      readers.emplace_back([this](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
          // Gives the logger up without waiting for it to open, so the release can fall into any
          // stage of connecting.
          NewLogger(u"flow").Release();
          Read(u"flow");
        }
      });
    }
    for (std::uint64_t time = 1; time <= kRounds; ++time) {
      logged.push_back(Number(static_cast<double>(time), time));
      Store(u"flow", {logged.back()});
    }
  }
  EXPECT_EQ(Stored(), logged);
}

}  // namespace
}  // namespace jxhist::test
