/*
 * Tests how traces are created, opened and called, from the arguments of the factories to
 * callbacks that use the trace. Opening runs in stages (database, then traces), and the tests hold
 * a stage at the proxy to see what calls and requests do meanwhile. Blocking calls run into their
 * timeout, whereas requests are queued and answered once the trace is open. Each test that holds a
 * message first waits until the proxy has it, since otherwise the stage might not have been
 * reached.
 */
#include <gmock/gmock.h>

#include "harness/trace_fixture.h"
#include "platform/event.h"
#include "traces/reading/zelto_trace.h"
#include "values/create_object.h"

namespace jxhist::test {
namespace {

using enum ConnectEvent;

class ZeltoTraceTest : public TraceFixture {
 protected:
  // Afterwards the trace has no master, so the next user goes through every stage.
  void StoreAndDisconnect() {
    Store(u"flow", values_);
    // A new trace could join a connection that is still up and skip the stages that a test wants
    // to hold.
    ASSERT_TRUE(WaitUntil([this] { return proxy_.ConnectionCount() == 0; }));
  }

  // The largest value is in the middle, so a search for the maximum cannot succeed by returning
  // the first or the last point.
  const Points values_{Number(1, 10), Number(5, 20), Number(2, 30)};
  const std::u16string name_ = Name(u"flow");
  const std::u16string computer_ = proxy_.computer();
};

TEST_F(ZeltoTraceTest, TheFactoryRefusesBadArgumentsAndKeepsNothing) {
  const auto receiver = MakeCom<TraceReceiver>();
  // Names and places are refused when absent, empty or given by halves, such as a server without a
  // database. A null receiver is refused with an empty server and database, but accepted in other
  // tests that name both.
  const struct {
    const char16_t* name;
    IZeltoTraceReceiver* receiver;
    const char16_t* server;
    const char16_t* database;
  } cases[] = {
      {nullptr, receiver.get(), nullptr, nullptr},
      {u"", receiver.get(), nullptr, nullptr},
      {u"flow", receiver.get(), nullptr, nullptr},
      {name_.c_str(), nullptr, u"", u""},
      {name_.c_str(), receiver.get(), computer_.c_str(), nullptr},
      {name_.c_str(), receiver.get(), nullptr, u"plant"},
  };
  const TestTrace other = NewTrace(u"other");
  for (const auto& bad : cases) {
    // The output starts as a valid pointer, so the check for null shows that a failing factory
    // clears it. The raw copy holds no reference of its own.
    IZeltoTrace* trace = other.object.get();
    EXPECT_EQ(NewZeltoTraceEx(0, bad.name, bad.receiver, &trace, bad.server, bad.database),
              E_INVALIDARG);
    EXPECT_EQ(trace, nullptr);
  }
  EXPECT_EQ(NewZeltoTrace(0, name_.c_str(), receiver.get(), nullptr), E_INVALIDARG);
  receiver->AddRef();
  // Release returns the references left. Just the one of this test may remain, so no refused call
  // has kept the receiver.
  EXPECT_EQ(receiver->Release(), 1);
}

// The name has 0x3FFFFFF + 1 = 0x4000000 characters. At two bytes each that is 0x8000000 bytes,
// against a limit of 0x7FFFFFF.
TEST_F(ZeltoTraceTest, TheFactoriesRefuseANameThatNoMessageCouldCarry) {
  // Two bytes for each character, as one lies above U+00FF: one byte more than a text may take.
  const std::u16string name =
      Name(u"t") + std::u16string(0x3FFFFFF - Name(u"t").size() + 1, u'\u0100');
  ComPtr<IZeltoTrace> trace;
  EXPECT_EQ(NewZeltoTraceEx(0, name.c_str(), nullptr, trace.Put(), computer_.c_str(), u"plant"),
            E_INVALIDARG);
  EXPECT_FALSE(trace);
  const TraceInfo info{.mask = TraceInfo::kName | TraceInfo::kHeaderAttr | TraceInfo::kTimeType,
                       .name = name.c_str()};
  const auto receiver = MakeCom<LoggerReceiver>();
  ComPtr<IZeltoTraceLogger> logger;
  EXPECT_EQ(NewZeltoTraceLoggerEx(0, &info, 0, false, receiver.get(), logger.Put(),
                                  computer_.c_str(), u"plant"),
            E_INVALIDARG);
  EXPECT_FALSE(logger);
}

TEST_F(ZeltoTraceTest, TheFactoryNeedsAStartedLibrary) {
  Stop();
  ComPtr<IZeltoTrace> trace;
  // All arguments are valid here, so the error can only come from the stopped library.
  EXPECT_EQ(NewZeltoTraceEx(0, name_.c_str(), nullptr, trace.Put(), computer_.c_str(), u"plant"),
            E_UNEXPECTED);
}

TEST_F(ZeltoTraceTest, TracesThatOpenTogetherMaySpellTheirServerDifferently) {
  // The first open keeps the ConnectThread waiting while the others arrive.
  proxy_.Hold(RequestCode::kOpenDataBase);
  const TestTrace first = NewTrace(u"first");
  ASSERT_TRUE(proxy_.WaitForHeld());
  // The substring starts at the colon, so it can be appended directly to another spelling of the
  // host.
  const std::u16string port = computer_.substr(computer_.find(u':'));
  const auto open = [&](std::u16string_view trace, const std::u16string& server) {
    ComPtr<IZeltoTrace> object;
    EXPECT_EQ(
        NewZeltoTraceEx(0, Name(trace).c_str(), nullptr, object.Put(), server.c_str(), u"plant"),
        S_OK);
    return object;
  };
  // Both are created while the first open is held, so they are waiting together when it is
  // released. The list keeps a reference to each.
  const auto traces = {open(u"flow", u"localhost" + port), open(u"level", u"LOCALHOST" + port)};
  proxy_.ReleaseHeld();

  for (const ComPtr<IZeltoTrace>& trace : traces) {
    std::uint32_t count = 0;
    EXPECT_EQ(trace->GetPointCount(0, 0, kTimeoutMs, &count), S_OK);
  }
}

TEST_F(ZeltoTraceTest, BadArgumentsAreRefused) {
  const TestTrace trace = NewTrace(u"flow");
  const std::uint64_t zero = 0;
  const QueryOptions backward{-1, Interpolation::kLinear};
  ComPtr<IZeltoTraceQuery> query;
  std::int64_t time = 0;
  std::uint32_t both = Search::kBackward | Search::kForward;
  std::uint32_t word = 0;
  // The elements of a braced list are evaluated in order, so the last RequestValue is also the
  // last call that can write to `word`.
  EXPECT_THAT((std::vector{
                  trace->CreateQuery(0, 0, 0, nullptr),
                  trace->CreateQueryEx(nullptr, &zero, 0, nullptr, query.Put()),
                  trace->CreateQueryEx(&zero, nullptr, 0, nullptr, query.Put()),
                  trace->CreateQueryEx(&zero, &zero, 0, &backward, query.Put()),
                  trace->CreateQueryRs(&zero, &zero, nullptr, 0, query.Put()),
                  trace->CreateQueryRs(&zero, &zero, &zero, 0, nullptr),
                  trace->GetValue(nullptr, &word, 0, 0),
                  trace->GetValue(&time, nullptr, 0, 0),
                  trace->GetValue(&time, &both, 0, kTimeoutMs),
                  trace->GetInfo(nullptr),
                  trace->GetPointCount(0, 0, 0, nullptr),
                  trace->GetLastValue(0, nullptr, &word),
                  trace->GetLastValue(0, &word, nullptr),
                  trace->RequestPoints(0, 0, nullptr),
                  trace->RequestValue(0, Search::kForward, nullptr, 0),
                  trace->RequestValue(0, Search::kMaximum, &word, 0),
              }),
              testing::Each(E_INVALIDARG));
  EXPECT_EQ(word, 1);  // The refused request has used up the first id.
}

TEST_F(ZeltoTraceTest, ATraceWithoutAReceiverGivesTheLoggersAttributes) {
  Store(u"flow", values_, {.info = {.mask = TraceInfo::kQuantum, .quantum = 0.5, .headerAttr = 7}});
  ComPtr<IZeltoTrace> trace;
  ASSERT_EQ(NewZeltoTraceEx(0, name_.c_str(), nullptr, trace.Put(), computer_.c_str(), u"plant"),
            S_OK);
  // The mask selects the fields that GetInfo is to fill.
  TraceInfo info{.mask = TraceInfo::kQuantum | TraceInfo::kHeaderAttr | TraceInfo::kName};
  ASSERT_EQ(trace->GetInfo(&info), S_OK);
  EXPECT_EQ(info.quantum, 0.5);
  EXPECT_EQ(info.headerAttr, 7);
  EXPECT_EQ(info.name, name_);
  // The name is returned as a string of its own that the caller has to free. The cast is needed
  // because the field is const.
  SysFreeString(const_cast<char16_t*>(info.name));
}

TEST_F(ZeltoTraceTest, AnEmptyTraceHasNoPointsUpToItsLatestTime) {
  const TestTrace trace = NewTrace(u"flow");
  // Starts at 1 so that the 0 is seen to be written. An end of 0 accepts an empty trace, while an
  // explicit end of 10 finds no data to reach it.
  std::uint32_t count = 1;
  EXPECT_EQ(trace->GetPointCount(0, 0, kTimeoutMs, &count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(trace->GetPointCount(0, 10, kTimeoutMs, &count), ZELTO_E_NO_MORE_DATA);
}

TEST_F(ZeltoTraceTest, AReadOnlyTraceCreatesNoDatabase) {
  const auto receiver = MakeCom<TraceReceiver>();
  ComPtr<IZeltoTrace> trace;
  // Created directly, as this constructor takes the read_only argument.
  ASSERT_EQ(CreateObject<ZeltoTrace>(trace.Put(), name_.c_str(), receiver.get(), computer_,
                                     kDatabase, /*read_only=*/true),
            S_OK);
  // A second request means that the first attempt did not open the database and was repeated, so
  // an open event would have had its chance to arrive.
  ASSERT_TRUE(proxy_.WaitFor(RequestCode::kOpenDataBase, 2));
  EXPECT_EQ(receiver->events().Count(kDataBaseOpen), 0);
}

TEST_F(ZeltoTraceTest, BeforeItIsOpenCallsTimeOutAndRequestsWait) {
  StoreAndDisconnect();
  proxy_.Hold(RequestCode::kOpenTraces);
  const TestTrace trace = NewTrace(u"flow");
  ASSERT_TRUE(proxy_.WaitForHeld());
  ComPtr<IZeltoTraceQuery> query;
  std::uint32_t count = 1;
  EXPECT_EQ(trace->CreateQuery(0, 0, 0, query.Put()), ZELTO_E_TIMEOUT);
  EXPECT_EQ(trace->GetPointCount(0, 0, 10, &count), ZELTO_E_TIMEOUT);
  // The count was 1 before, so it is cleared even when the call times out.
  EXPECT_EQ(count, 0);

  std::uint32_t cancelled = 0;
  std::uint32_t search = 0;
  std::uint32_t range = 0;
  ASSERT_EQ(trace->RequestPoints(0, 0, &cancelled), S_OK);
  // Searching forward from 10 for the maximum finds the value 5 at time 20.
  ASSERT_EQ(trace->RequestValue(10, Search::kForward | Search::kMaximum, &search, 0), S_OK);
  ASSERT_EQ(trace->RequestPoints(0, 0, &range), S_OK);
  EXPECT_EQ(trace->CancelRequest(cancelled), S_OK);
  // Both cancellations return S_OK, so the result does not tell whether the request is gone; the
  // answers below do.
  EXPECT_EQ(trace->CancelRequest(search), S_OK);  // A search stays until the trace is open.
  proxy_.ReleaseHeld();

  ASSERT_TRUE(trace.receiver->WaitForAnswers(2));
  const auto answers = trace.receiver->answers();
  ASSERT_EQ(answers.size(), 3);
  EXPECT_EQ(answers[0].id, search);
  EXPECT_EQ(answers[0].time, 20);
  EXPECT_EQ(answers[1].id, range);
  EXPECT_EQ(WithoutBreaks(answers[1].points), values_);
}

TEST_F(ZeltoTraceTest, ACallbackNeverWaitsForItsOwnThread) {
  StoreAndDisconnect();
  TestTrace trace;
  Event created;
  trace.receiver->On(kDataBaseOpen, [&] {
    // The callback can run before NewTrace has returned. Waiting here makes sure that trace.object
    // is set before it is used.
    created.Wait();
    std::uint32_t count = 0;
    // Opening goes on only after this callback returns, so waiting for it here could never end.
    // The call gives up despite kWaitForever.
    EXPECT_EQ(trace->GetPointCount(0, 0, kWaitForever, &count), ZELTO_E_TIMEOUT);
  });
  trace.receiver->On(kTraceOpen, [&] {
    EXPECT_EQ(WithoutBreaks(Read(trace)), values_);
    // Drops the trace from within its own callback, which must not block or disturb the thread
    // that runs it.
    trace.Release();
  });
  // The callbacks are registered before this line, so no event can come too early for them.
  trace.object = NewTrace(u"flow", trace.receiver).object;
  created.Set();
  EXPECT_TRUE(trace.events().WaitFor(kTraceOpen));
}

}  // namespace
}  // namespace jxhist::test
