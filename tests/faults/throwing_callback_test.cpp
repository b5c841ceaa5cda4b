/*
 * Runs ordinary jobs of the library while the application's callbacks throw, and expects the
 * results they would have without the exceptions. The parameter is the function that throws: the
 * fixture's constructor stores it in `after_callback`, and the editor test calls it from its own
 * progress handler. The last test moves the throw to the end of a receiver's life, where its final
 * Release calls the same hook.
 */
#include <csignal>
#include <new>

#include "faults/fault_fixture.h"
#include "harness/editor_fixture.h"

namespace jxhist::test {
namespace {

// Every callback throws after it has done its work.
class ThrowingCallbackTest : public FaultFixture, public testing::WithParamInterface<void (*)()> {
 protected:
  // Set in the constructor, so the hook is in place before a test body creates its first receiver.
  ThrowingCallbackTest() { after_callback = GetParam(); }
};

// The second must not be mistaken for the library's own want of memory.
INSTANTIATE_TEST_SUITE_P(, ThrowingCallbackTest,
                         testing::Values(+[] { throw 42; }, +[] { throw std::bad_alloc(); }));

TEST_P(ThrowingCallbackTest, TracesAreLoggedAndRead) {
  // A value and its time: the maximum from time 10 onwards is the 5 at time 20, which the first
  // answer must name.
  const Points points = {Number(1, 10), Number(5, 20), Number(2, 30)};
  TestLogger logger = Opened(NewLogger(u"level"));
  const TestTrace trace = Opened(NewTrace(u"level"));
  // Both objects must get through a lost connection and report the new one before any point is
  // logged.
  server_.Stop(SIGKILL);
  server_.Start();
  ASSERT_TRUE(logger.events().WaitFor(ConnectEvent::kReconnected));
  ASSERT_TRUE(trace.events().WaitFor(ConnectEvent::kReconnected));

  // The logging thread sends the first two, and the last Release the third.
  Log(logger, {points[0], points[1]});
  // Without this wait the third point could go out together with the others, and the last Release
  // would have nothing left to send.
  ASSERT_TRUE(WaitUntil([&] { return Stored(u"level").size() == 2; }));
  ASSERT_EQ(Log(logger, points[2]), S_OK);
  logger.Release();

  std::uint32_t id = 0;
  ASSERT_EQ(trace->RequestValue(10, Search::kForward | Search::kMaximum, &id, 0), S_OK);
  ASSERT_EQ(trace->RequestPoints(0, 0, &id), S_OK);
  // Two requests fill three entries: the value, the points, and a last one that is checked for its
  // result alone.
  ASSERT_TRUE(trace.receiver->WaitForAnswers(2));
  const auto answers = trace.receiver->answers();
  ASSERT_EQ(answers.size(), 3);
  EXPECT_EQ(answers[0].time, 20);
  EXPECT_EQ(WithoutBreaks(answers[1].points), points);
  EXPECT_EQ(answers[2].result, S_OK);
}

TEST_P(ThrowingCallbackTest, AlarmsAreLoggedQueriedAndAcknowledged) {
  const TestEventLogger logger = Opened(NewEventLogger());
  std::uint32_t alarm = 0;
  ASSERT_EQ(logger->SetAlarm(1, u"valve", 1, kAreas, u"stuck", u"", u"", 1, true, &alarm), S_OK);
  const ReceivedEvents stored = StoredEvents();
  ASSERT_EQ(TimesOf(stored), Times{1});

  const std::uint64_t time = 2;
  const char16_t* const text = u"seen";
  ASSERT_EQ(Opened(NewEvents())->Acknowledge(1, &time, &stored[0].id, &text, &text), S_OK);
  EXPECT_EQ(StoredEvents().size(), 2);
  // The identifier that SetAlarm returned must reach the receiver exactly once, although the
  // callback that brings it throws.
  EXPECT_EQ(logger.receiver->values(), std::vector{alarm});
}

TEST_P(ThrowingCallbackTest, AnEditorFinishesItsOperation) {
  Log(Opened(NewLogger(u"level")), EachKind());
  const auto progress = MakeCom<ProgressRecorder>();
  progress->OnReport([](const ProgressReport&) {
    // Both parameters throw, so the return below is not reached. The last report must still be
    // kEnded, which shows that the operation goes on after a report has thrown.
    GetParam()();
    return S_OK;
  });
  NamedTable archive = Table("Archive", {{"DestinationPath", VarData(u"copy")}});
  EXPECT_EQ(NewEditor(progress.get())->Archive(&archive), S_OK);
  EXPECT_EQ(progress->Take().back().state, ProgressState::kEnded);
}

template <typename Receiver>
class ThrowsFromLastRelease : public Receiver {
 public:
  std::uint32_t Release() override {
    // The base may destroy the object here, so afterwards only the local count and the hook, which
    // is no member, are used.
    const std::uint32_t left = Receiver::Release();
    if (left == 0) after_callback.load()();
    return left;
  }
};

class IgnoresProgress : public Implements<IKeldrinEditCallback> {
 public:
  HRESULT Progress(ProgressState /*state*/, NamedTable* /*progress*/) override { return S_OK; }
};

// The object has the last reference to its receiver. Should the exception keep it alive, the
// fixture's clean-up would wait for it.
template <typename Object, typename Receiver>
void CreateAndRelease(auto create, auto... arguments) {
  ComPtr<Object> object;
  // The temporary receiver pointer ends with this statement, which leaves the object's reference
  // as the last. When `object` goes out of scope, its Release drops the receiver and so meets the
  // exception.
  EXPECT_EQ(create(arguments..., MakeCom<ThrowsFromLastRelease<Receiver>>().get(), object.Put()),
            S_OK);
}

TEST_P(ThrowingCallbackTest, AnObjectLetsGoOfItsReceiver) {
  const std::u16string name = Name(u"level");
  // `info` only points into `name`, so the string has to outlive the calls below.
  const TraceInfo info{.mask = kInfo.mask | TraceInfo::kName, .name = name.c_str()};
  const char16_t* const process = process_.c_str();
  CreateAndRelease<IZeltoTraceLogger, LoggerReceiver>(NewZeltoTraceLogger, 0, &info, 0, false);
  CreateAndRelease<IZeltoTrace, TraceReceiver>(NewZeltoTrace, 0, info.name);
  CreateAndRelease<IZeltoEventLogger, EventLoggerCallback>(NewZeltoEventLogger, 0, process);
  CreateAndRelease<IZeltoEvents, EventsReceiver>(NewZeltoEvents, 0, process);
  CreateAndRelease<IKeldrinEdit, IgnoresProgress>(NewKeldrinEdit, computer_.c_str(), kDatabase);
}

}  // namespace
}  // namespace jxhist::test
