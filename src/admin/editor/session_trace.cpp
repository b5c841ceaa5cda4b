#include "admin/editor/session_trace.h"

#include <atomic>

#include "connection/library_ref.h"
#include "connection/master_manager.h"
#include "jxhist/implements.h"
#include "sessions/session.h"
#include "values/exception.h"

namespace jxhist {
namespace {

constexpr std::uint32_t kPollMs = 50;

// A trace that is merely on its way gets this many polls to open before a cancel counts, so that
// what a cancelled operation leaves behind does not depend on timing.
constexpr std::uint64_t kPollsBeforeCancel = 10;

}  // namespace

ComPtr<IZeltoDirectHistorical> OpenHistorical(const Editor& editor, const char* place) {
  const auto session = MakeCom<ZeltoDirectSession>();
  ComPtr<IZeltoDirectHistorical> database;
  const HRESULT result =
      session->OpenHistorical(editor.server().c_str(), editor.database().c_str(), database.Put());
  if (Failed(result)) throw Exception(place, result);
  return database;
}

// Keeps the latest reason for which the trace did not open.
class SessionTrace::Receiver final : public Implements<IZeltoTraceReceiver> {
 public:
  HRESULT failure() const { return failure_; }
  void Fail(HRESULT result) { failure_ = result; }

  void OnNotify(ConnectEvent event, HRESULT result, std::uint32_t /*extra*/) override {
    if (event == ConnectEvent::kDisconnected) {
      Fail(ZELTO_E_DISCONNECTED);
    } else if (Failed(result) && result != ZELTO_E_ATTACH_FAILED) {  // That one passes by itself.
      Fail(result);
    }
  }

  void OnPoints(std::uint32_t, HRESULT, IZeltoTracePointEnumerator*) override {}
  void OnValue(std::uint32_t) override {}
  void OnValueRead(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, HRESULT) override {}

 private:
  std::atomic<HRESULT> failure_ = S_OK;
};

SessionTrace::SessionTrace(IZeltoODBCHistorical& database, const std::u16string& name,
                           const ProgressReporter& progress)
    : progress_(progress), receiver_(MakeCom<Receiver>()) {
  ComPtr<IZeltoTrace> trace;
  const HRESULT result = database.OpenTrace(name.c_str(), receiver_.get(), trace.Put());
  if (result == E_OUTOFMEMORY) throw Exception("SessionTrace::SessionTrace", result);
  trace_ = trace.As<IZeltoTraceEx>();
  if (!trace_) receiver_->Fail(Failed(result) ? result : E_NOINTERFACE);
}

SessionTrace::SessionTrace(SessionTrace&&) noexcept = default;

SessionTrace::~SessionTrace() = default;

HRESULT SessionTrace::Query(const QueryRange& range, const QueryOptions& options) {
  const HRESULT result = WhenOpen([&](std::uint32_t timeout_ms) {
    return trace_->CreateQueryEx(&range.start, &range.end, timeout_ms, &options, query_.Put());
  });
  if (result == E_OUTOFMEMORY) throw Exception("SessionTrace::Query", result);
  return result;
}

bool SessionTrace::Next(Point& point) {
  if (!query_) return false;
  const HRESULT result = query_->Next(&point.value, &point.time, &point.quality, &point.flag);
  if (Succeeded(result)) return true;
  query_.Reset();
  if (result != ZELTO_E_NO_MORE_DATA) throw Exception("SessionTrace::Next", result);
  return false;
}

std::uint32_t SessionTrace::CountPoints(const QueryRange& range) {
  std::uint32_t count = 0;
  const HRESULT result = WhenOpen([&](std::uint32_t timeout_ms) {
    return trace_->GetPointCount(range.start, range.end, timeout_ms, &count);
  });
  return Succeeded(result) ? count : 0;
}

HRESULT SessionTrace::WhenOpen(const std::function<HRESULT(std::uint32_t)>& call) {
  HRESULT result = trace_ ? call(0) : receiver_->failure();
  // The thread that opens traces would wait for itself.
  const bool can_wait = !LibraryRef().masters().IsOnConnectThread();
  for (std::uint64_t polls = 0; result == ZELTO_E_TIMEOUT; ++polls) {
    if (Failed(receiver_->failure())) {
      result = receiver_->failure();
      break;
    }
    if (!can_wait) throw Exception("SessionTrace::WhenOpen", result);
    result = polls >= kPollsBeforeCancel && progress_.cancelled() ? E_ABORT : call(kPollMs);
  }
  if (result == ZELTO_E_DISCONNECTED) throw Exception("SessionTrace::WhenOpen", result);
  return result;
}

}  // namespace jxhist
