#include <random>

#include "traces/logger_fixture.h"

namespace jxhist::test {
namespace {

constexpr RequestCode kFlush = RequestCode::kFlushPage;
constexpr RequestCode kFirstPage = RequestCode::kGetFirstLoggingPage;
constexpr RequestCode kPermission = RequestCode::kRequestWritePermissions;

class LoggerRecoveryTest : public LoggerFixture {
 protected:
  static bool IsConnected(const TestTrace& trace) {
    TraceInfo info{.mask = TraceInfo::kTimeType};
    return trace->GetInfo(&info) == S_OK;
  }

  // Flushes until the proxy has struck `count` times in all, and the connection is back.
  void FlushThroughCuts(const TestTrace& trace, std::size_t count) const {
    EXPECT_TRUE(WaitUntil([&] {
      Flush();
      return proxy_.CutCount() == count && IsConnected(trace);
    }));
  }
};

TEST_F(LoggerRecoveryTest, AFailedFirstPageLeavesNothingBehind) {
  TestLogger logger = ReadyLogger();
  proxy_.Fail(kFirstPage, E_ACCESSDENIED);
  EXPECT_EQ(LogNumber(*logger.object, 1), E_ACCESSDENIED);
  Flush();
  EXPECT_EQ(Flushes(), 0U);
  Log(logger, Numbers(2, 3));
  logger.Release();
  EXPECT_EQ(Read(kTrace), Stored(2, 3));
}

TEST_F(LoggerRecoveryTest, QueuedValuesOutlastAFailedFirstPage) {
  proxy_.Fail(kFirstPage, E_ACCESSDENIED);
  TestLogger logger = NewLogger(kTrace);
  Log(logger, Numbers(1, 3));
  ASSERT_TRUE(WaitUntil([&] {
    Flush();
    return proxy_.Count(kFirstPage) > 0;
  }));
  logger.Release();
  EXPECT_EQ(Read(kTrace), Stored(1, 3));
}

// The first round hits the trace's first message, some messages span pages, and in the later rounds
// the recovery is cut as well.
TEST_F(LoggerRecoveryTest, LostRequestsAndRepliesStoreEachValueOnce) {
  TestLogger logger = ReadyLogger();
  const TestTrace trace = OpenTrace(kTrace);
  std::mt19937 random(4);
  const auto cut = [&](RequestCode code, bool after) {
    after ? proxy_.CutAfter(code) : proxy_.CutBefore(code);
  };
  std::uint64_t next = 1;
  std::size_t cuts = 0;
  for (int round = 0; round < 12; ++round) {
    const std::uint64_t count = round % 3 == 0 ? 500 + random() % 500 : 1 + random() % 5;
    Log(logger, Numbers(next, next + count - 1));
    next += count;
    cut(kFlush, round % 2 != 0);
    ++cuts;
    if (round >= 4) {
      cut(round < 8 ? kFirstPage : kPermission, random() % 2 != 0);
      ++cuts;
    }
    FlushThroughCuts(trace, cuts);
    Flush();
  }
  logger.Release();
  EXPECT_EQ(Read(kTrace), Stored(1, next - 1));
}

TEST_F(LoggerRecoveryTest, RefusalsDropNothingThatWasAccepted) {
  TestLogger logger = ReadyLogger();
  Log(logger, Numbers(1, 2));
  for (const RequestCode step : {kFlush, kPermission, kFirstPage, kFlush}) {
    proxy_.Fail(step, E_ACCESSDENIED);
    Flush();
  }
  std::uint64_t next = 3;
  EXPECT_EQ(LogUntilRefused(logger, &next), E_ACCESSDENIED);
  EXPECT_LT(next, 130U);
  Flush();
  Log(logger, Numbers(200, 200));
  logger.Release();

  Points expected = Stored(1, next - 1);
  expected.insert(expected.end(), {Break(2000), Number(200, 2000)});
  EXPECT_EQ(Read(kTrace), expected);
}

TEST_F(LoggerRecoveryTest, ReleaseSendsWhatAServerRestartHeldUp) {
  TestLogger logger = ReadyLogger();
  const TestTrace trace = OpenTrace(kTrace);
  Log(logger, Numbers(1, 2));
  Flush();
  server_.Stop();
  Log(logger, Numbers(3, 4));
  Flush();
  Log(logger, Numbers(5, 6));
  // Whatever flush the return of the connection brings about fails too.
  proxy_.Fail(Match(kPermission).Always(), E_ACCESSDENIED);
  server_.Start();
  ASSERT_TRUE(WaitUntil([&] { return IsConnected(trace); }));
  Flush();
  proxy_.ClearRules();
  logger.Release();
  EXPECT_EQ(Read(kTrace), Stored(1, 6));
}

TEST_F(LoggerRecoveryTest, ABlockingWriterDoesNotWaitForADeadServer) {
  TestLogger logger = ReadyLogger({.limit = 200, .blocking = true});
  const TestTrace trace = OpenTrace(kTrace);
  Log(logger, Numbers(1, 1));
  proxy_.BeginOutage();
  std::uint64_t next = 2;
  EXPECT_EQ(LogUntilRefused(logger, &next), ZELTO_E_DISCONNECTED);
  proxy_.EndOutage();
  ASSERT_TRUE(WaitUntil([&] { return IsConnected(trace); }));
  logger.Release();
  EXPECT_EQ(Read(kTrace), Stored(1, next - 1));
}

// Its queue is full before its first flush, so it tries to send for itself, and cannot. The server
// is out of reach from the first value on: the flush that a half-full queue asks for then cannot
// open a page either, and leaves the queue full.
TEST_F(LoggerRecoveryTest, ABlockingWriterMarksTheGapThatItLeavesInItsQueue) {
  TestLogger logger = OpenLogger(kTrace, {.blocking = true});
  const TestTrace trace = OpenTrace(kTrace);
  proxy_.BeginOutage();
  Log(logger, Numbers(1, 501));
  EXPECT_EQ(LogNumber(*logger.object, 502), ZELTO_E_DISCONNECTED);
  proxy_.EndOutage();
  ASSERT_TRUE(WaitUntil([&] { return IsConnected(trace); }));
  Log(logger, Numbers(503, 503));
  logger.Release();

  Points expected = Stored(1, 501);
  expected.insert(expected.end(), {Break(5030), Number(503, 5030)});
  EXPECT_EQ(Read(kTrace), expected);
}

TEST_F(LoggerRecoveryTest, StartsOverAfterAnotherWriter) {
  TestLogger logger = ReadyLogger();
  const TestTrace trace = OpenTrace(kTrace);
  Log(logger, Numbers(1, 2));
  Flush();
  proxy_.BeginOutage();
  Log(logger, Numbers(5, 5));
  Flush();
  Log(logger, Numbers(6, 6));

  // Under the server's own name, the trace has another master and another socket.
  const std::u16string name = Name(kTrace);
  const TraceInfo info{.mask = TraceInfo::kName | TraceInfo::kHeaderAttr | TraceInfo::kTimeType,
                       .name = name.c_str()};
  TestLogger other;
  ASSERT_EQ(NewZeltoTraceLoggerEx(0, &info, 0, false, other.receiver.get(), other.object.Put(),
                                  server_.computer().c_str(), kDatabase.data()),
            S_OK);
  ASSERT_TRUE(other.events().WaitFor(ConnectEvent::kTraceOpen));
  Log(other, Numbers(3, 3));
  other.Release();

  proxy_.EndOutage();
  ASSERT_TRUE(WaitUntil([&] {
    Flush();
    return Flushes() == 2;
  }));
  logger.receiver->set_now(65);
  Log(logger, Numbers(7, 7));
  logger.Release();
  EXPECT_EQ(Read(kTrace), (Points{Break(10), Number(1, 10), Number(2, 20), Break(30), Number(3, 30),
                                  Break(60), Number(7, 70)}));
}

// Nothing but the library's own threads flushes or reconnects here.
class LoggerRestartTest : public TraceFixture {
 protected:
  static constexpr std::u16string_view kTrace = u"level";
};

TEST_F(LoggerRestartTest, CarriesOnAndStoresEachAcceptedValueOnce) {
  TestLogger logger = OpenLogger(kTrace);
  Points accepted;
  std::uint64_t time = 0;
  const auto offer = [&] {
    ++time;
    const Point point = Number(static_cast<double>(time), time);
    const bool taken = logger->LogValue(&point.value, point.time, 0, 0) == S_OK;
    if (taken) accepted.push_back(point);
    return taken;
  };
  for (int restart = 0; restart < 3; ++restart) {
    const std::size_t flushes = proxy_.Count(kFlush);
    ASSERT_TRUE(WaitUntil([&] { return offer() && proxy_.Count(kFlush) > flushes + 1; }));
    server_.Stop();
    ASSERT_TRUE(WaitUntil([&] { return !offer(); }));
    server_.Start();
    ASSERT_TRUE(WaitUntil(offer));
  }
  logger.Release();

  const Points read = Read(kTrace);
  EXPECT_EQ(WithoutBreaks(read), accepted);
  // One break opens the trace, and one marks the values that each restart turned away.
  EXPECT_EQ(read.size(), accepted.size() + 4);
}

}  // namespace
}  // namespace jxhist::test
