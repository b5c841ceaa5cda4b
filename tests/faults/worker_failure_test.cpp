/*
 * Sweeps a short lack of memory over the allocations of the threads other than the test's own.
 * Each trial creates its objects and waits for their work while a Shortage lives. The logging
 * tests then compare what was stored after it has ended, so that the check itself has memory. A
 * read or query may fail, but it has to say so through its result or through a reported
 * disconnection.
 */
#include <gmock/gmock.h>

#include "faults/fault_fixture.h"

// Memory runs out on the library's own threads. Where that costs a connection, the application
// hears of it and fares as with any lost connection.

namespace jxhist::test {
namespace {

using Plan = Shortage::Plan;
constexpr auto kWorkers = Shortage::Victim::kOtherThreads;

class WorkerFailureTest : public FaultFixture {
 protected:
  // Looks at the events recorded so far and does not wait, so a false result can still change
  // later.
  static bool HeardOfLoss(const auto& object) {
    return object.events().Count(ConnectEvent::kDisconnected) > 0;
  }
};

TEST_F(WorkerFailureTest, ATraceLoggerConnectsAndItsValuesArriveOnce) {
  SweepAllocations([&](Plan plan) {
    // The sweep runs this body many times, and the final comparison covers the whole trace, so
    // each trial needs a trace of its own.
    const std::u16string trace = FreshTrace();
    const Points points = EachKind();
    TestLogger logger;
    {
      const Shortage shortage(kWorkers, plan);
      logger = NewLogger(trace);
      Log(logger, points);
      ASSERT_TRUE(logger.events().WaitFor(ConnectEvent::kTraceOpen));
      // The logging thread asks for the time at most twice in a pass.
      const auto& receiver = static_cast<FaultyLoggerReceiver&>(*logger.receiver);
      // A third request for the time cannot belong to the first pass, so at least one whole pass
      // has run under the shortage before it ends.
      ASSERT_TRUE(WaitUntil([&] { return receiver.times_asked() > 2; }));
    }
    // Waiting for at least the expected number lets a point that was stored twice end the wait as
    // well. The exact comparison after the Release then finds it.
    EXPECT_TRUE(WaitUntil([&] { return Stored(trace).size() >= points.size(); }));
    logger.Release();
    EXPECT_EQ(Stored(trace), points);
  });
}

TEST_F(WorkerFailureTest, QueuedReadsAreAnsweredWholeOrWithAFailure) {
  const Points points = {Number(1, 10), Number(5, 20), Number(2, 30)};
  Log(Opened(NewLogger(u"level")), points);
  SweepAllocations([&](Plan plan) {
    const Shortage shortage(kWorkers, plan);
    // Declared after the shortage and so destroyed before it: the trace is also released while
    // allocations may fail.
    const TestTrace trace = NewTrace(u"level");
    std::uint32_t id = 0;
    ASSERT_EQ(trace->RequestPoints(0, 0, &id), S_OK);
    ASSERT_EQ(trace->RequestValue(10, Search::kForward | Search::kMaximum, &id, 0), S_OK);
    ASSERT_TRUE(trace.receiver->WaitForAnswers(2));
    EXPECT_TRUE(trace.events().WaitFor(ConnectEvent::kTraceOpen));

    const auto answers = trace.receiver->answers();
    // The points were requested first, so their closing entry is the last but one and the value is
    // the last. Points are compared only if that closing entry reports success.
    if (Succeeded(answers[answers.size() - 2].result)) {
      EXPECT_EQ(WithoutBreaks(answers.front().points), points);
    }
    EXPECT_EQ(answers.back().time, Succeeded(answers.back().result) ? 20 : 0);
  });
}

TEST_F(WorkerFailureTest, EventsArriveAndNoAnswerIsLeftOut) {
  // Grows by one with each trial, so the third trial logs its event at time 3 and queries from 0
  // to 3, past the events of the earlier trials.
  std::uint64_t time = 0;
  SweepAllocations([&](Plan plan) {
    TestEventLogger logger;
    TestEvents events;
    {
      const Shortage shortage(kWorkers, plan);
      logger = NewEventLogger();
      ASSERT_EQ(LogEvent(logger, ++time), S_OK);
      ASSERT_TRUE(logger.events().WaitFor(ConnectEvent::kDataBaseOpen));
      events = Opened(NewEvents());
      ASSERT_EQ(events->StartQuery(0, time, 0, &kAnyEvent, 1, 1, 1), S_OK);
      const auto has_ended = [&] {
        const auto answers = events.receiver->Answers(1);
        return !answers.empty() && answers.back().code == EventsAnswer::kQueryEnded;
      };
      // A lost connection may take the end of the query with it, so either outcome ends the wait.
      ASSERT_TRUE(WaitUntil([&] { return has_ended() || HeardOfLoss(events); }));
    }
    const Times stored = TimesOf(StoredEvents(time));
    // The new event must be stored in any case. Only the query's records are excused by a loss.
    EXPECT_THAT(stored, testing::Contains(time));
    if (!HeardOfLoss(events)) {
      EXPECT_EQ(TimesOf(events.receiver->Records(1)), stored);
    }
  });
}

}  // namespace
}  // namespace jxhist::test
