/*
 * Checks which values and attributes a logger takes, when it sends them, and what a reader then
 * finds in the trace. Some tests hold the reply to the open request, so that values gather in the
 * queue, and others start from a logger that already has its master. The log period is far longer
 * than a test, so messages go out through an explicit `Flush`, at the logger's own request, or on
 * release. Reading comes after the release, which sends what is left.
 */
#include <gmock/gmock.h>

#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "traces/logger_fixture.h"

namespace jxhist::test {
namespace {

// Attributes without either of these bits are refused, both by the factory and by `SetInfo`.
constexpr std::uint32_t kNeededBits = TraceInfo::kHeaderAttr | TraceInfo::kTimeType;
// These are refused only where the mask has `kQuantum`; without that bit the field is ignored.
constexpr double kUnusableQuanta[] = {std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity()};
// With these every number is stored in a full record.
constexpr double kStepless[] = {0, -0.0, -0.5};

class LoggerTest : public LoggerFixture {
 protected:
  // A logger that goes on connecting until the proxy lets the held reply go.
  TestLogger ConnectingLogger(LoggerOptions options = {}) {
    // The hold has to be in place before the logger exists, or the open request could be answered
    // first. Once the request is held, the logger stays without a master until `ReleaseHeld`.
    proxy_.Hold(RequestCode::kOpenTraces);
    TestLogger logger = NewLogger(kTrace, std::move(options));
    EXPECT_TRUE(proxy_.WaitForHeld());
    return logger;
  }

  // Waiting for the open event makes sure that the release meets a logger with an open trace, not
  // one that is still connecting.
  void ConnectAndRelease(TestLogger& logger) {
    proxy_.ReleaseHeld();
    EXPECT_TRUE(logger.events().WaitFor(ConnectEvent::kTraceOpen));
    logger.Release();
  }
};

// Runs an action whenever it is asked for the time, and gives none.
class BusyReceiver final : public LoggerReceiver {
 public:
  HRESULT GetCurrentTime(std::uint64_t* /*time*/) override {
    // The action is empty until the test sets it, and calling an empty `std::function` throws.
    // `ReadyLogger` already flushes before that, so the receiver may be asked early.
    if (action) action();
    return E_FAIL;
  }

  std::function<void()> action;
};

TEST_F(LoggerTest, FactoryRefusesBadArguments) {
  const std::u16string name = Name(kTrace);
  const TraceInfo good{.mask = kNeededBits | TraceInfo::kName, .name = name.c_str()};
  const auto receiver = MakeCom<LoggerReceiver>();
  // Each entry is a good description with a single fault, so a refusal can only come from that
  // fault.
  std::vector<TraceInfo> bad(5, good);
  bad[0].name = nullptr;
  bad[1].name = u"";
  bad[2].mask &= ~TraceInfo::kHeaderAttr;
  bad[3].mask &= ~TraceInfo::kTimeType;
  bad[4].timeType = 10;
  for (const double quantum : kUnusableQuanta) {
    bad.push_back(good);
    bad.back().mask |= TraceInfo::kQuantum;
    bad.back().quantum = quantum;
  }

  // One pointer serves all the calls, and the last check shows that none of them filled it.
  ComPtr<IZeltoTraceLogger> logger;
  for (const TraceInfo& info : bad) {
    EXPECT_EQ(NewZeltoTraceLogger(0, &info, 0, false, receiver.get(), logger.Put()), E_INVALIDARG);
  }
  EXPECT_EQ(NewZeltoTraceLogger(0, nullptr, 0, false, receiver.get(), logger.Put()), E_INVALIDARG);
  EXPECT_EQ(NewZeltoTraceLogger(0, &good, 0, false, nullptr, logger.Put()), E_INVALIDARG);
  EXPECT_EQ(NewZeltoTraceLogger(0, &good, 0, false, receiver.get(), nullptr), E_INVALIDARG);
  EXPECT_EQ(NewZeltoTraceLoggerEx(0, &good, 0, false, receiver.get(), logger.Put(), u"host", u""),
            E_INVALIDARG);
  // This is the counter that `ReadyLogger` waits on; at zero, no refused call has left a logger
  // waiting.
  EXPECT_EQ(Counter(DiagnosticCounter::kTLO), 0);
  // This has to follow the other refusals, since after it even the good arguments fail, with
  // another code.
  Stop();
  EXPECT_EQ(NewZeltoTraceLogger(0, &good, 0, false, receiver.get(), logger.Put()), E_UNEXPECTED);
  EXPECT_FALSE(logger);
}

// Each refusal has its own code, and neither refused nor accepted calls may disturb the two values
// logged at the end.
TEST_F(LoggerTest, QueuesOnlyWhatCanBeStored) {
  TestLogger logger = ConnectingLogger({.info = {.timeType = 1}});
  const VarData number = VarData::FromDouble(1);
  const VarData empty;
  EXPECT_EQ(logger->LogValue(nullptr, 10, 0, 0), E_INVALIDARG);
  EXPECT_EQ(logger->LogValue(&empty, 10, 0, 0), E_INVALIDARG);
  // With `timeType` 1 times are cut down to multiples of ten. 9 becomes zero and is refused, while
  // 10 stays as it is.
  EXPECT_EQ(logger->LogValue(&number, 9, 0, 0), ZELTO_E_ZERO_TIME);
  // This has all the needed bits, so what is refused is the attempt to give the trace a name, with
  // `E_FAIL` instead of `E_INVALIDARG`.
  const TraceInfo named{.mask = kNeededBits | TraceInfo::kName, .name = u"other"};
  const TraceInfo incomplete{.mask = TraceInfo::kTimeType};
  EXPECT_EQ(logger->SetInfo(nullptr), E_INVALIDARG);
  EXPECT_EQ(logger->SetInfo(&incomplete), E_INVALIDARG);
  EXPECT_EQ(logger->SetInfo(&named), E_FAIL);
  for (const double quantum : kUnusableQuanta) {
    TraceInfo unusable{.mask = kNeededBits, .quantum = quantum, .timeType = 1};
    EXPECT_EQ(logger->SetInfo(&unusable), S_OK) << quantum;
    unusable.mask |= TraceInfo::kQuantum;
    EXPECT_EQ(logger->SetInfo(&unusable), E_INVALIDARG) << quantum;
  }
  for (const double quantum : kStepless) {
    const TraceInfo stepless{
        .mask = kNeededBits | TraceInfo::kQuantum, .quantum = quantum, .timeType = 1};
    EXPECT_EQ(logger->SetInfo(&stepless), S_OK) << quantum;
  }

  Log(logger, Numbers(1, 2));
  ConnectAndRelease(logger);
  EXPECT_EQ(Read(kTrace), Stored(1, 2));
}

// The numbers include one that differs from 0.3 only in its last digits, very large and very small
// ones, and a repeated one. Any rounding to a step would show in the comparison.
TEST_F(LoggerTest, AQuantumOfZeroOrBelowStoresNumbersAsTheyAre) {
  // None of these lies on a grid of whole steps from the one before.
  const Points numbers = {Number(0.1, 10),       Number(0.30000000000000004, 20), Number(1e300, 30),
                          Number(-2.5e-300, 40), Number(-2.5e-300, 50),           Number(7, 60)};
  Points stored = numbers;
  stored.insert(stored.begin(), Break(10));
  const char16_t* const traces[] = {u"zero", u"minus_zero", u"negative"};
  // The index pairs each quantum with a trace of its own, so both arrays need the same length.
  for (std::size_t i = 0; i < std::size(kStepless); ++i) {
    Store(traces[i], numbers, {.info = {.mask = TraceInfo::kQuantum, .quantum = kStepless[i]}});
    EXPECT_EQ(Read(traces[i]), stored) << kStepless[i];
  }
}

// Being a blocking writer does not help while there is no master to send to: the full queue
// refuses at once.
TEST_F(LoggerTest, AFullQueueRefusesAndIsSentWholeFromTheOpenCallback) {
  TestLogger logger = ConnectingLogger({.limit = 1000, .blocking = true});
  std::uint64_t next = 1;
  EXPECT_EQ(LogUntilRefused(logger, &next), ZELTO_E_QUEUE_FULL);
  // The fixture sets a queue size of 500, and the queue refuses only once it holds more than that.
  // So 501 values get in and 502 is the first one refused.
  EXPECT_EQ(next, 502U);
  EXPECT_EQ(Counter(DiagnosticCounter::kFBF), 1);

  // The callback is set before the reply is let go, or the event could come first. The release
  // runs inside it, with the whole queue still to be sent.
  logger.receiver->On(ConnectEvent::kTraceOpen, [&] { logger.Release(); });
  proxy_.ReleaseHeld();
  ASSERT_TRUE(logger.events().WaitFor(ConnectEvent::kTraceOpen));
  EXPECT_EQ(Read(kTrace), Stored(1, 501));
  // The queue holds far more than one message may, so it has to be split: each message stays near
  // the limit of 1000 bytes.
  for (const Message& flush : proxy_.Requests(RequestCode::kFlushPage)) {
    EXPECT_LT(flush.bytes.Size(), 1100U);
  }
}

TEST_F(LoggerTest, EarlyAttributesAreMergedAndLoseNoQueuedValue) {
  TestLogger logger = ConnectingLogger();
  // The first time is below one step of the final `timeType`, 100. It was accepted before that was
  // known, so it moves up to 100 instead of being lost, while 250 is cut to 200.
  Log(logger, {Number(1, 5), Number(2.2, 250)});
  const TraceInfo first{.mask = kNeededBits | TraceInfo::kQuantum, .quantum = 1, .timeType = 1};
  // The second call has no quantum, so the first one's stays and turns 2.2 into 2, while its
  // `timeType` replaces the earlier one. Both reach the server as a single request.
  const TraceInfo second{.mask = kNeededBits, .timeType = 2};
  EXPECT_EQ(logger->SetInfo(&first), S_OK);
  EXPECT_EQ(logger->SetInfo(&second), S_OK);
  ConnectAndRelease(logger);
  EXPECT_EQ(proxy_.Count(RequestCode::kSetInfo), 1U);
  EXPECT_EQ(Read(kTrace), (Points{Break(100), Number(1, 100), Number(2, 200)}));
}

TEST_F(LoggerTest, RejectedAttributesHoldUpNoValues) {
  TestLogger logger = ConnectingLogger();
  const TraceInfo coarse{.mask = kNeededBits, .timeType = 3};
  EXPECT_EQ(logger->SetInfo(&coarse), S_OK);
  Log(logger, Numbers(1, 3));
  // The refusal is permanent, so the queued values cannot wait for a later success. They are
  // stored with the old attributes, at their own times.
  proxy_.Fail(Match(RequestCode::kSetInfo).Always(), E_ACCESSDENIED);
  ConnectAndRelease(logger);
  EXPECT_EQ(Read(kTrace), Stored(1, 3));
}

TEST_F(LoggerTest, LaterAttributesApplyOnlyIfTheServerTakesThem) {
  TestLogger logger = ReadyLogger();
  const TraceInfo coarse{.mask = kNeededBits, .timeType = 2};
  proxy_.Fail(RequestCode::kSetInfo, E_ACCESSDENIED);
  EXPECT_EQ(logger->SetInfo(&coarse), E_ACCESSDENIED);
  // The server refused the coarser times, so 55 is kept whole. After the second, successful call
  // 255 becomes 200.
  Log(logger, {Number(1, 55)});
  EXPECT_EQ(logger->SetInfo(&coarse), S_OK);
  // `LogNumber` uses ten times the number as its time, so this is 90, which is zero in steps of
  // 100.
  EXPECT_EQ(LogNumber(*logger.object, 9), ZELTO_E_ZERO_TIME);
  Log(logger, {Number(2, 255)});
  logger.Release();
  EXPECT_EQ(Read(kTrace), (Points{Break(55), Number(1, 55), Number(2, 200)}));
}

// The clock decides how far a value is known to last. The 1 is repeated at 20, where the 2 takes
// over, and the 2 is repeated at 120, which is 125 cut to a multiple of ten.
TEST_F(LoggerTest, FlushesOnlyNewsAndClosesAtTheConfirmedTime) {
  TestLogger logger = ReadyLogger({.info = {.timeType = 1}});
  EXPECT_EQ(Flushes(), 0U);
  logger.receiver->set_now(99);
  Log(logger, Numbers(1, 2));
  Flush();
  // Neither the values nor the clock have changed since the last flush, so this one must send
  // nothing.
  Flush();
  EXPECT_EQ(Flushes(), 1U);
  // The later time alone is news enough for another message.
  logger.receiver->set_now(125);
  Flush();
  EXPECT_EQ(Flushes(), 2U);
  logger.Release();
  EXPECT_EQ(Read(kTrace),
            (Points{Break(10), Number(1, 10), Number(1, 20), Number(2, 20), Number(2, 120)}));
}

TEST_F(LoggerTest, StoresTheEmptyTextButNotEmptyBytes) {
  TestLogger logger = ReadyLogger();
  // A raw block of no length, unlike the two empty texts, which are values of their own and come
  // back with their narrow or wide type.
  VarData no_bytes;
  no_bytes.SetRaw(nullptr, 0);
  Log(logger, {{VarData(""), 10}, {VarData(u""), 20}, {no_bytes, 30}});
  logger.Release();
  EXPECT_EQ(Read(kTrace), (Points{Break(10), {VarData(""), 10}, {VarData(u""), 20}}));
}

// A stepped trace repeats its last value at the end of the data, but never earlier than that value.
TEST_F(LoggerTest, TheEndOfSteppedDataRepeatsTheLastValue) {
  TestLogger logger = ReadyLogger({.info = {.mask = TraceInfo::kStepped}});
  // The break at 0x10 lies before the value at 0x20, so the repeated 1 has to stay at 0x20.
  Log(logger, {Number(1, 0x20), Break(0x10), Number(2, 0x30)});
  logger.Release();
  const std::string one = "00 00 00 00 00 00 F0 3F";
  const std::string two = "00 00 00 00 00 00 00 40";
  const std::string records = "58 00 05 0200 2000 2000000000000000" + one + "00" + one +
                              "10 80 05 0100 0F00 3000000000000000" +
                              "58 00 05 0100 1700 3000000000000000" + two;
  // The trip through `FromHex` and `Hex` gives the expected text the same spacing as the message,
  // so the literals above can be grouped by field.
  EXPECT_THAT(Hex(proxy_.Requests(RequestCode::kFlushPage).back().body()),
              testing::HasSubstr(Hex(FromHex(records))));
}

TEST_F(LoggerTest, WithoutALimitALargeMessageIsSentBeforeTheLogPeriodEnds) {
  TestLogger logger = ReadyLogger();
  Log(logger, Numbers(1, 10'000));
  // The log period cannot end within the wait, so a flush seen here was brought about by the size
  // of the message.
  EXPECT_TRUE(WaitUntil([this] { return Flushes() >= 1; }));
  logger.Release();
  EXPECT_EQ(Read(kTrace), Stored(1, 10'000));
}

TEST_F(LoggerTest, PastTheLimitAValueIsRefusedWhole) {
  TestLogger logger = ReadyLogger({.limit = 1000});
  proxy_.Hold(RequestCode::kFlushPage);
  std::uint64_t next = 1;
  EXPECT_EQ(LogUntilRefused(logger, &next), ZELTO_E_QUEUE_FULL);
  // The logger has asked for a flush, which now waits for its reply.
  ASSERT_TRUE(proxy_.WaitForHeld());
  // With the first message on its way, logging goes on in a second one until that is full too.
  // `next` still names the refused number, so it is offered again and the sequence has no hole.
  EXPECT_EQ(LogUntilRefused(logger, &next), ZELTO_E_QUEUE_FULL);
  EXPECT_LT(next, 250U);
  EXPECT_EQ(Counter(DiagnosticCounter::kSBF), 2);
  proxy_.ReleaseHeld();
  logger.Release();
  EXPECT_EQ(Read(kTrace), Stored(1, next - 1));

  const std::string log = ReadFile(HomeDir() / "ZELTO.LOG");
  EXPECT_THAT(log, testing::HasSubstr("Logging failed:8abc001f"));
  // The first and the last match are the same, so two refusals made one entry.
  EXPECT_EQ(log.find("Logging failed:"), log.rfind("Logging failed:"));
}

TEST_F(LoggerTest, BlockingWritersLoseNothingHoweverLowTheLimit) {
  constexpr std::uint64_t kEach = 100;
  TestLogger logger = ReadyLogger({.limit = 1, .blocking = true});
  std::vector<std::jthread> writers;
  for (std::uint64_t writer = 0; writer < 3; ++writer) {
    writers.emplace_back([&logger, writer] {
      for (std::uint64_t n = 0; n < kEach; ++n) {
        // All values share one time, so no order among the threads can make time go back. The
        // numbers run from 0 to 299 without overlap.
        Log(logger, {Number(static_cast<double>(writer * kEach + n), 10)});
      }
    });
  }
  // Clearing the vector joins the threads, so that nobody is still logging when the logger is
  // released.
  writers.clear();
  logger.Release();

  std::vector<double> stored;
  for (const Point& point : WithoutBreaks(Read(kTrace))) stored.push_back(point.value.ToDouble());
  // The threads may interleave in any way. Once sorted, each number must equal its index, which
  // rules out both lost and doubled values.
  std::ranges::sort(stored);
  ASSERT_EQ(stored.size(), 3 * kEach);
  for (std::size_t n = 0; n < stored.size(); ++n) ASSERT_EQ(stored[n], static_cast<double>(n));
}

TEST_F(LoggerTest, ABlockingWriterIsNotRefusedOnceItHearsThatTheTraceIsOpen) {
  TestLogger logger = ConnectingLogger({.blocking = true});
  // A thousand values are more than the queue takes, so the writer has to get them sent while it
  // is still inside the callback.
  logger.receiver->On(ConnectEvent::kTraceOpen, [&] { Log(logger, Numbers(1, 1000)); });
  ConnectAndRelease(logger);
  EXPECT_EQ(Read(kTrace), Stored(1, 1000));
}

TEST_F(LoggerTest, ValuesKeepTheirOrderWhileTheQueueDrains) {
  TestLogger logger = ConnectingLogger({.limit = 300, .blocking = true});
  Log(logger, Numbers(1, 500));
  proxy_.ReleaseHeld();
  ASSERT_TRUE(WaitUntil([] { return Counter(DiagnosticCounter::kTLO) == 0; }));
  // Flushing without pause races with the writer as the 500 queued values move out and new ones
  // come in. The thread is declared after the logger, so it is stopped and joined before the
  // logger's destructor runs.
  std::jthread flusher([](const std::stop_token& stop) {
    while (!stop.stop_requested()) Flush();
  });
  Log(logger, Numbers(501, 2000));
  logger.Release();
  EXPECT_EQ(Read(kTrace), Stored(1, 2000));
}

TEST_F(LoggerTest, TheReceiverMayLogWhenAskedForTheTime) {
  const auto receiver = MakeCom<BusyReceiver>();
  TestLogger logger = ReadyLogger({.receiver = receiver});
  IZeltoTraceLogger& object = *logger.object;
  std::uint64_t next = 2;
  // Set only once the logger is ready, because it needs the object. The three stored values are
  // the 1 and two from here, so logging from the callback must neither deadlock nor go on without
  // end.
  receiver->action = [&] { EXPECT_EQ(LogNumber(object, next++), S_OK); };
  Log(logger, Numbers(1, 1));
  Flush();
  logger.Release();
  EXPECT_EQ(Read(kTrace), Stored(1, 3));
}

TEST_F(LoggerTest, TheReceiverMayReleaseWhenAskedForTheTime) {
  const auto receiver = MakeCom<BusyReceiver>();
  TestLogger logger = ReadyLogger({.receiver = receiver});
  // The logger goes away while a call on it is still running. Both values must be stored all the
  // same.
  receiver->action = [&] { logger.Release(); };
  Log(logger, Numbers(1, 2));
  EXPECT_FALSE(logger.object);
  EXPECT_EQ(Read(kTrace), Stored(1, 2));

  const auto second = MakeCom<BusyReceiver>();
  logger = ReadyLogger({.receiver = second});
  // Logged before the action is set, so this time the release happens inside `Flush` and not
  // inside `LogValue`.
  Log(logger, Numbers(3, 3));
  second->action = [&] { logger.Release(); };
  Flush();
  EXPECT_FALSE(logger.object);
  // The second logger starts with a break of its own, which does not matter here.
  EXPECT_EQ(WithoutBreaks(Read(kTrace)), Numbers(1, 3));
}

class UnqueuedLoggerTest : public LoggerFixture {
 protected:
  // Turns off the queue that holds values while a logger has no master.
  UnqueuedLoggerTest() : LoggerFixture(/*use_two_buffers=*/0) {}
};

TEST_F(UnqueuedLoggerTest, RefusesValuesUntilItHasItsMaster) {
  proxy_.Hold(RequestCode::kOpenTraces);
  TestLogger logger = NewLogger(kTrace);
  ASSERT_TRUE(proxy_.WaitForHeld());
  EXPECT_EQ(LogNumber(*logger.object, 1), E_FAIL);
  proxy_.ReleaseHeld();
  // Tries until the first success, so the number 2 is stored once however often it was refused
  // before.
  ASSERT_TRUE(WaitUntil([&] { return LogNumber(*logger.object, 2) == S_OK; }));
  logger.Release();
  EXPECT_EQ(Read(kTrace), Stored(2, 2));
}

}  // namespace
}  // namespace jxhist::test
