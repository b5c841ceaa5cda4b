/*
 * Plays out a client's conversations with the server of a Site: logging, querying, requesting
 * reads, following a trace while it changes, and going through a session. Until the damage is
 * done, a call that fails in Expect or a wait that runs out ends the process. After that, a
 * conversation skips the step or stops early. The values that come back are thrown away, since the
 * checks are on the calls and on the answers arriving, not on the data.
 */
#include "fuzz/support/conversations.h"
#include "fuzz/support/plant.h"
#include "fuzz/support/receivers.h"

namespace jxhist::fuzz {
namespace {

// A damaged time can make a grid as long as it likes.
constexpr int kMaxPoints = 1000;
constexpr std::uint64_t kMiddle = kStart + 5 * kSecond;

// Stops at the first failure of Next, which is also how a normal end shows, or after 1000 points.
void ReadPoints(auto& points) {
  VarData value;
  std::uint64_t time = 0;
  std::uint32_t quality = 0;
  std::uint16_t flag = 0;
  for (int i = 0; i < kMaxPoints && Succeeded(points.Next(&value, &time, &quality, &flag)); ++i) {
  }
}

class TraceReceiver final : public Receiver<IZeltoTraceReceiver, ConnectEvent::kTraceOpen> {
 public:
  int answers() const { return answers_; }

 private:
  void OnPoints(std::uint32_t /*id*/, HRESULT /*result*/,
                IZeltoTracePointEnumerator* points) override {
    // A request for points can bring several calls with points, which do not count. The call
    // without an enumerator counts as its one answer.
    if (points != nullptr) return ReadPoints(*points);
    ++answers_;
  }
  void OnValueRead(std::uint32_t /*time_low*/, std::uint32_t /*time_high*/, std::uint32_t /*flags*/,
                   std::uint32_t /*id*/, HRESULT /*result*/) override {
    ++answers_;
  }

  // Atomic because the receiver's callbacks add to it while RequestReads polls it from its own
  // thread.
  std::atomic<int> answers_ = 0;
};

// With a timeout of zero, GetLastValue serves as a poll. Any result but ZELTO_E_TIMEOUT ends the
// wait, so true can also mean that the trace answered with an error.
bool AwaitOpen(const Site& site, IZeltoTrace& trace) {
  std::uint32_t flag = 0;
  std::uint32_t tag = 0;
  return site.Await([&] { return trace.GetLastValue(0, &flag, &tag) != ZELTO_E_TIMEOUT; });
}

struct Reader {
  Reader(const Site& site, const char16_t* name) {
    ComPtr<IZeltoTrace> created;
    Check(NewZeltoTrace(0, name, receiver.get(), created.Put()) == S_OK);
    trace = created.As<IZeltoTraceExRs>();
    connected = AwaitOpen(site, *trace);
  }

  // Declared before `trace`, so it exists when the constructor's body passes it on, and is
  // released after the trace.
  const ComPtr<TraceReceiver> receiver = MakeCom<TraceReceiver>();
  ComPtr<IZeltoTraceExRs> trace;
  bool connected = false;
};

void Query(const Site& site, IZeltoTrace& trace, std::uint64_t start) {
  ComPtr<IZeltoTraceQuery> query;
  if (site.Expect(trace.CreateQuery(start, 0, 0, query.Put()))) ReadPoints(*query);
}

// The two calls take the step in different forms: a plain 50 in the options, and 50 * kSecond
// through a pointer.
void QueryOnGrid(const Site& site, IZeltoTraceExRs& trace) {
  const QueryOptions options{.interval = 50, .mode = Interpolation::kNatural};
  const std::uint64_t interval = 50 * kSecond;
  ComPtr<IZeltoTraceQuery> query;
  if (site.Expect(trace.CreateQueryEx(&kMiddle, &kEnd, 0, &options, query.Put()))) {
    ReadPoints(*query);
  }
  if (site.Expect(trace.CreateQueryRs(&kMiddle, &kEnd, &interval, 0, query.Put()))) {
    ReadPoints(*query);
  }
}

void Describe(const Site& site, IZeltoTrace& trace) {
  TraceInfo info{.mask = ~0U};
  // The name belongs to the caller after a success. It may be null, which SysFreeString accepts.
  if (site.Expect(trace.GetInfo(&info))) SysFreeString(const_cast<BSTR>(info.name));
  std::uint32_t count = 0;
  site.Expect(trace.GetPointCount(kMiddle, 0, 0, &count));
}

}  // namespace

void LogTraces(const Site& site) {
  const auto numbers = OpenLogger(site, kNumbers);
  LogNumbers(site, *numbers, kEnd, 3);
  const TraceInfo info{.mask = TraceInfo::kHeaderAttr | TraceInfo::kTimeType, .timeType = 4};
  site.Expect(numbers->SetInfo(&info));
  LogNumbers(site, *numbers, kStart, 3);
  // A logger made inside the call lives until the end of the statement, so it is released before
  // the next one opens.
  LogMixed(site, *OpenLogger(site, kMixed), kEnd, 4);
  LogNumbers(site, *OpenLogger(site, uR"(\\srv\plant\new)", /*quantum=*/0.5), kStart, 3);
}

void QueryTraces(const Site& site) {
  for (const char16_t* name : {kNumbers, kMixed}) {
    const Reader reader(site, name);
    // Reached without a connection only once the damage is done, because Await would otherwise
    // have ended the process.
    if (!reader.connected) return;
    Query(site, *reader.trace, kMiddle);
    QueryOnGrid(site, *reader.trace);
    Describe(site, *reader.trace);
  }
}

void RequestReads(const Site& site) {
  for (const char16_t* name : {kNumbers, kMixed}) {
    const Reader reader(site, name);
    int requests = 0;
    std::uint32_t id = 0;
    requests += site.Expect(reader.trace->RequestPoints(kStart, 0, &id));
    for (const std::uint32_t kinds :
         {Search::kMaximum | Search::kMinimum, Search::kGapEdge, Search::kCrossing}) {
      requests += site.Expect(reader.trace->RequestValue(kStart, Search::kForward | kinds, &id, 9));
      requests += site.Expect(reader.trace->RequestValue(kEnd, Search::kBackward | kinds, &id, 2));
    }
    // Each accepted request adds one, so with nothing refused this waits for 1 + 3 * 2 = 7
    // answers. Refused requests are not waited for.
    if (!site.Await([&] { return reader.receiver->answers() >= requests; })) return;
  }
}

// The server tells a reader of what a logger adds, and of a change that it cannot describe.
void FollowTrace(const Site& site) {
  const Reader reader(site, kNumbers);
  if (!reader.connected) return;
  Query(site, *reader.trace, kEnd);
  for (const std::uint64_t time : {kEnd, kMiddle}) {
    LogNumbers(site, *OpenLogger(site, kNumbers), time, 3);
    Query(site, *reader.trace, time);
  }
  // The reader stays open across the deletion, so the last query goes through a trace that was
  // opened before it.
  ComPtr<IKeldrinEdit> editor;
  Check(NewKeldrinEdit(kServer, kDatabase, nullptr, editor.Put()) == S_OK);
  editor->DeleteDatabase();
  LogNumbers(site, *OpenLogger(site, kNumbers), kStart, 3);
  Query(site, *reader.trace, kStart);
}

void UseSession(const Site& site) {
  ComPtr<IZeltoODBCHistoricalSession> session;
  NewZeltoODBCHistoricalSession(session.Put());
  ComPtr<IZeltoODBCHistorical> database;
  TraceNameEntry* names = nullptr;
  std::uint32_t count = 0;
  if (!site.Expect(session->OpenHistorical(kServer, kDatabase, database.Put())) ||
      !site.Expect(database->TraceNames(&names, &count))) {
    return;
  }
  ComPtr<IZeltoTrace> trace;
  if (count > 0 && site.Expect(database->OpenTrace(names[0].name, nullptr, trace.Put())) &&
      AwaitOpen(site, *trace)) {
    Describe(site, *trace);
  }
  // Comes last because OpenTrace reads a name from the list. An empty list is handed back too.
  database->FreeTraceNames(&names, count);
}

}  // namespace jxhist::fuzz
