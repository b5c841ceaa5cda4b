/*
 * Starts a server process on a new data folder for each test and gives the test short calls to
 * make, open, fill and read back the library's objects. The usual path is one of the New
 * functions, which hands back an object that is still connecting, then Opened, which waits for its
 * connection event, then a Log call, and last Stored or StoredEvents, which read through objects
 * of their own. Retry waits are cut to 2 ms, so that connecting again after a fault costs little
 * time. The library runs from the constructor's body to the destructor's, and the fixture's
 * members, the server among them, outlive it.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "connection/stages/retry_wait.h"
#include "faults/fault_receivers.h"
#include "harness/event_fixture.h"
#include "harness/server_process.h"
#include "harness/trace_fixture.h"
#include "jxsock/framing.h"

namespace jxhist::test {

// The whole library, with the server in a process of its own. So every thread but the test's is the
// library's, and the server's limits are not the test's.
class FaultFixture : public testing::Test {
 protected:
  using Times = std::vector<std::uint64_t>;

  static constexpr std::uint32_t kTimeoutMs = kPatience.count();
  static constexpr const char16_t* kDatabase = u"plant";
  static constexpr const char16_t* kAreas[] = {u"boiler house"};
  static constexpr TraceInfo kInfo{.mask = TraceInfo::kHeaderAttr | TraceInfo::kTimeType};
  static constexpr EventFilter kAnyEvent{};

  FaultFixture() {
    constexpr std::chrono::milliseconds kRetry(2);
    WriteSettings({{"LogPeriod", 2}, {"SlowLogPeriod", 20}});
    SetConnectRetryWait(kRetry);
    jxsock::SetTiming({.first_retry = kRetry});
    ZeltoTraceStartup();
  }

  ~FaultFixture() override {
    // Members of a derived fixture are destroyed before this body runs, so the objects they hold
    // are released before the clean-up. The hook is cleared only afterwards, so a callback that
    // runs during the clean-up still calls it.
    ZeltoTraceCleanup();
    after_callback = nullptr;
  }

  // For the trace level on a computer named pc this gives \\pc\plant\level.
  std::u16string Name(std::u16string_view trace) const { return (process_ + u'\\').append(trace); }

  // A short name that has not been used yet.
  std::u16string FreshTrace() { return u"trace" + FromUtf8(std::to_string(++traces_)); }

  // These four return at once, while the object connects.
  TestLogger NewLogger(std::u16string_view trace, std::uint32_t limit = 0,
                       bool blocking = false) const {
    // The info below holds only a pointer to this text, so the string has to live until the
    // factory call returns.
    const std::u16string name = Name(trace);
    const TraceInfo info{.mask = kInfo.mask | TraceInfo::kName, .name = name.c_str()};
    TestLogger logger{MakeCom<FaultyLoggerReceiver>()};
    EXPECT_EQ(
        NewZeltoTraceLogger(0, &info, limit, blocking, logger.receiver.get(), logger.object.Put()),
        S_OK);
    return logger;
  }

  TestTrace NewTrace(std::u16string_view trace) const {
    auto receiver = MakeCom<FaultyTraceReceiver>();
    ComPtr<IZeltoTrace> object;
    EXPECT_EQ(NewZeltoTrace(0, Name(trace).c_str(), receiver.get(), object.Put()), S_OK);
    return {std::move(receiver), object.As<IZeltoTraceExRs>()};
  }

  TestEventLogger NewEventLogger() const {
    auto callback = MakeCom<FaultyEventLoggerCallback>();
    ComPtr<IZeltoEventLogger> object;
    EXPECT_EQ(NewZeltoEventLogger(0, process_.c_str(), callback.get(), object.Put()), S_OK);
    return {std::move(callback), object.As<IZeltoEventLoggerEx>()};
  }

  TestEvents NewEvents() const {
    auto receiver = MakeCom<FaultyEventsReceiver>();
    ComPtr<IZeltoEvents> object;
    EXPECT_EQ(NewZeltoEvents(0, process_.c_str(), receiver.get(), object.Put()), S_OK);
    return {std::move(receiver), object.As<IZeltoEventsEdit>()};
  }

  ComPtr<IKeldrinEdit3> NewEditor(IKeldrinEditCallback* callback = nullptr) const {
    ComPtr<IKeldrinEdit> editor;
    EXPECT_EQ(NewKeldrinEdit(computer_.c_str(), kDatabase, callback, editor.Put()), S_OK);
    return editor.As<IKeldrinEdit3>();
  }

  // Waits until one of the four is connected.
  template <typename Object>
  static Object Opened(Object object) {
    constexpr bool kIsTrace = std::same_as<Object, TestLogger> || std::same_as<Object, TestTrace>;
    // A timeout is recorded as a failure, but the object is returned all the same and the test
    // goes on with it.
    EXPECT_TRUE(
        object.events().WaitFor(kIsTrace ? ConnectEvent::kTraceOpen : ConnectEvent::kDataBaseOpen));
    return object;
  }

  // A value of each kind, one of them longer than a page, at the times after `time`.
  static Points EachKind(std::uint64_t time = 0) {
    VarData bit;
    bit.SetBool(1);
    VarData bytes;
    bytes.SetRaw(std::string(5000, 'b').data(), 5000);
    // With the default the times are 1 to 6, and with 100 they are 101 to 106, so two batches can
    // go into one trace without sharing a time.
    return {Number(1.5, time + 1),
            {bit, time + 2},
            {VarData("narrow text"), time + 3},
            {VarData(u"wide text"), time + 4},
            {bytes, time + 5},
            Number(2.5, time + 6, 7)};
  }

  static HRESULT Log(const TestLogger& logger, const Point& point) {
    return logger->LogValue(&point.value, point.time, 0, point.quality);
  }

  static void Log(const TestLogger& logger, const Points& points) {
    // The assertion leaves only this function: points after a refused one are not offered, but the
    // calling test goes on.
    for (const Point& point : points) ASSERT_EQ(Log(logger, point), S_OK) << point;
  }

  static HRESULT LogEvent(const TestEventLogger& logger, std::uint64_t time) {
    return logger->LogEvent(time, u"valve", u"operator", 1, kAreas, 1, u"opened by hand");
  }

  // The values that the server has now.
  Points Stored(std::u16string_view trace) const {
    ComPtr<IZeltoTraceQuery> query;
    // The trace is a temporary that is let go at the end of this statement, while the query is
    // drained after it. Without a query the result is empty, which a comparison with the expected
    // points then shows.
    NewTrace(trace)->CreateQuery(0, 0, kTimeoutMs, query.Put());
    return query ? WithoutBreaks(Drain(*query)) : Points();
  }

  // The events and alarms from `start` on, with those that loggers have queued.
  ReceivedEvents StoredEvents(std::uint64_t start = 0) const {
    const TestEvents events = NewEvents();
    EXPECT_EQ(events->StartQuery(0, start, 0, &kAnyEvent, 100, 100, 1), S_OK);
    EXPECT_TRUE(events.receiver->WaitFor(1, EventsAnswer::kQueryEnded));
    return events.receiver->Records(1);
  }

  static Times TimesOf(const ReceivedEvents& events) {
    Times times;
    for (const ReceivedEvent& event : events) times.push_back(event.time);
    return times;
  }

  // The order of these four matters: each is built from the one before it, and the folder,
  // destroyed last, is still there when the server goes.
  const TempDir data_;
  ServerProcess server_{data_.path()};
  const std::u16string computer_ = server_.computer();
  const std::u16string process_ = u"\\\\" + computer_ + u'\\' + kDatabase;

 private:
  // Starts at 0 for each test, so the names run trace1, trace2 and so on.
  int traces_ = 0;
};

}  // namespace jxhist::test
