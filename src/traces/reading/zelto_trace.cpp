/*
 * Opens one trace and serves its reads in two ways. Initialize asks for a connection, and
 * SetMaster later supplies the page master that does the reading. Blocking calls go through
 * WhenOpen, which waits for that master and then runs their body with it. Requests go through
 * QueueRead, which hands them to the master or keeps them until there is one, and their results
 * reach the application through the receiver. lock_ guards the master, the kept requests and the
 * diagnostic flag, so that a request cannot fall between the two states.
 */
#include "traces/reading/zelto_trace.h"

#include <chrono>

#include "connection/diagnostics.h"
#include "connection/master_manager.h"
#include "traces/reading/event_search.h"
#include "traces/reading/trace_summary.h"
#include "traces/reading/zelto_trace_query.h"
#include "traces/reading/zelto_trace_query_rs.h"
#include "values/create_object.h"
#include "values/text.h"
#include "values/trace_name.h"

namespace jxhist {
namespace {

// GetInfo takes no timeout from its caller, so this one bounds its wait for the connection.
constexpr std::uint32_t kGetInfoTimeoutMs = 2000;

// The counter is shared by all traces in the process, so two traces do not give out the same id
// until the 32 bits wrap.
std::uint32_t NewRequestId() {
  static std::uint32_t last_id = 0;
  return LockedIncrement(&last_id);
}

// True for exactly one of the two bits: both together are refused just as neither is.
bool HasOneDirection(std::uint32_t flags) {
  return ((flags & Search::kBackward) != 0) != ((flags & Search::kForward) != 0);
}

// A grid may not run backward; any other options make a query. A mode without a name interpolates
// linearly, and an interval that is not a number gives one grid point, as one below 100 ns does.
bool IsUsable(const QueryOptions* options) {
  // The negated comparison lets a NaN through, which `interval >= 0` would refuse. Raw mode does
  // not look at the interval.
  return options == nullptr || options->mode == Interpolation::kRaw || !(options->interval < 0);
}

// The query takes its own reference to the master. HandOut runs its Initialize, which fetches the
// first page, so an empty trace fails here and `*query` is left as it was.
HRESULT MakeQuery(PageMaster& master, std::uint64_t start, std::uint64_t end,
                  const QueryOptions* options, IZeltoTraceQuery** query) {
  return HandOut(MakeCom<ZeltoTraceQuery>(ComPtr(&master), start, end, options), query);
}

}  // namespace

HRESULT ZeltoTrace::Initialize(const char16_t* name, IZeltoTraceReceiver* receiver,
                               std::u16string_view server, std::u16string_view database,
                               bool read_only) {
  Count(DiagnosticCounter::kTR);
  if (Failed(TraceName::Validate(View(name)))) return E_INVALIDARG;
  if (receiver == nullptr && server.empty()) return E_INVALIDARG;
  receiver_ = ComPtr(receiver);
  {
    // The flag and the counter change before the connection is requested, because SetMaster may
    // then run on another thread and take the count back. The lock is released before the request,
    // since SetMaster takes it too.
    const ScopedLock lock(lock_);
    counted_as_waiting_ = true;
    Count(DiagnosticCounter::kTO);
  }
  return library().masters().RequestConnection(View(name), {.mask = TraceInfo::kName}, *this,
                                               /*is_logger=*/false, read_only, server, database);
}

ZeltoTrace::~ZeltoTrace() {
  // SetMaster has already taken the count back if the trace was opened, so this covers a trace
  // that goes away while it still waits.
  if (counted_as_waiting_) Count(DiagnosticCounter::kTO, -1);
}

// The first master stays: a later call changes nothing and reports success. The cast is not
// checked at run time, so the caller must pass a PageMaster.
bool ZeltoTrace::SetMaster(MasterBase* master) {
  const ScopedLock lock(lock_);
  if (master_) return true;
  auto* const page_master = static_cast<PageMaster*>(master);
  // These come first: if one cannot be queued, the connect stages call again for the rest.
  for (; !pending_reads_.empty(); pending_reads_.pop_front()) {
    // A request leaves the list only after it is queued, so an exception here neither loses it nor
    // queues the earlier ones twice.
    page_master->QueueReadRequest(pending_reads_.front());
  }
  // Set only when the list is empty. QueueRead takes the same lock, so a new request cannot
  // overtake the older ones.
  master_ = ComPtr(page_master);
  // The event is manual-reset and stays set, so it frees every waiting thread, and later waits
  // return at once.
  opened_.Set();
  counted_as_waiting_ = false;
  Count(DiagnosticCounter::kTO, -1);
  return true;
}

PageMaster* ZeltoTrace::master() const {
  const ScopedLock lock(lock_);
  return master_.get();
}

// The results of the waits are not used. The master is read again at the end, so a trace that
// opens just as the time runs out still counts as open.
PageMaster* ZeltoTrace::WaitOpen(std::uint32_t timeout_ms) {
  if (PageMaster* open = master()) return open;
  if (library().masters().IsOnConnectThread()) {
    // A callback would wait for its own thread, so it takes the last step itself if it can.
    if (const ComPtr<PageMaster> bound = PageMaster::Of(*this)) bound->StartReaders();
  } else if (timeout_ms == kWaitForever) {
    // kWaitForever needs its own branch, because as a number of milliseconds it would be a finite
    // wait.
    opened_.Wait();
  } else {
    opened_.WaitFor(std::chrono::milliseconds(timeout_ms));
  }
  return master();
}

// The body runs on the calling thread after the wait, and an exception from it becomes a result
// code. Callers check their pointers before this, so that a bad one fails without waiting.
HRESULT ZeltoTrace::WhenOpen(std::uint32_t timeout_ms, auto body) noexcept {
  return NoThrow([&] {
    PageMaster* open = WaitOpen(timeout_ms);
    return open != nullptr ? body(*open) : ZELTO_E_TIMEOUT;
  });
}

HRESULT ZeltoTrace::CreateQuery(std::uint64_t start, std::uint64_t end, std::uint32_t timeout_ms,
                                IZeltoTraceQuery** query) {
  // Null options ask for the raw points.
  return CreateQueryEx(&start, &end, timeout_ms, nullptr, query);
}

HRESULT ZeltoTrace::CreateQueryEx(const std::uint64_t* start, const std::uint64_t* end,
                                  std::uint32_t timeout_ms, const QueryOptions* options,
                                  IZeltoTraceQuery** query) {
  // The pointer is checked and cleared first, so that every later failure, a timeout included,
  // leaves the caller with a null query.
  if (query == nullptr) return E_INVALIDARG;
  *query = nullptr;
  if (start == nullptr || end == nullptr || !IsUsable(options)) return E_INVALIDARG;
  return WhenOpen(timeout_ms,
                  [&](PageMaster& open) { return MakeQuery(open, *start, *end, options, query); });
}

HRESULT ZeltoTrace::CreateQueryRs(const std::uint64_t* start, const std::uint64_t* end,
                                  const std::uint64_t* interval, std::uint32_t timeout_ms,
                                  IZeltoTraceQuery** query) {
  // A null `query` is let through here because CreateObject refuses it with E_INVALIDARG.
  if (query != nullptr) *query = nullptr;
  if (start == nullptr || end == nullptr || interval == nullptr) return E_INVALIDARG;
  // There is no WhenOpen here: the new object calls CreateQuery on this trace with the same
  // timeout, and the wait happens there.
  return CreateObject<ZeltoTraceQueryRs>(query, *this, *start, *end, *interval, timeout_ms);
}

HRESULT ZeltoTrace::GetValue(std::int64_t* time, std::uint32_t* flags, double level,
                             std::uint32_t timeout_ms) {
  if (time == nullptr || flags == nullptr) return E_INVALIDARG;
  return WhenOpen(timeout_ms, [&](PageMaster& open) {
    // This is checked after the wait, so a trace that does not open in time gives ZELTO_E_TIMEOUT
    // even for bad flags.
    if (!HasOneDirection(*flags)) return E_INVALIDARG;
    // Exactly one direction is set by now, so whatever is not forward is backward.
    const auto search = (*flags & Search::kForward) != 0 ? SearchValue : ReadValueAt;
    return search(open.pages(), time, flags, level);
  });
}

HRESULT ZeltoTrace::GetInfo(TraceInfo* info) {
  if (info == nullptr) return E_INVALIDARG;
  return WhenOpen(kGetInfoTimeoutMs, [&](PageMaster& open) { return open.GetInfo(*info); });
}

HRESULT ZeltoTrace::GetPointCount(std::uint64_t start, std::uint64_t end, std::uint32_t timeout_ms,
                                  std::uint32_t* count) {
  if (count == nullptr) return E_INVALIDARG;
  *count = 0;
  return WhenOpen(timeout_ms,
                  [&](PageMaster& open) { return CountPoints(open.pages(), start, end, count); });
}

HRESULT ZeltoTrace::GetLastValue(std::uint32_t timeout_ms, std::uint32_t* flag,
                                 std::uint32_t* tag) {
  if (flag == nullptr || tag == nullptr) return E_INVALIDARG;
  // The qualified name is needed, because a plain GetLastValue would find this member and hide the
  // free function.
  return WhenOpen(timeout_ms,
                  [&](PageMaster& open) { return jxhist::GetLastValue(open.pages(), flag, tag); });
}

HRESULT ZeltoTrace::RequestValue(std::uint64_t time, std::uint32_t flags, std::uint32_t* id,
                                 double level) {
  if (id == nullptr) return E_INVALIDARG;
  *id = NewRequestId();
  // The id has been written by now, but a refused request is not queued.
  if (!HasOneDirection(flags)) return E_INVALIDARG;
  return QueueRead({.kind = ReadRequest::Kind::kValue,
                    .id = *id,
                    .start = time,
                    .flags = flags,
                    .level = level});
}

HRESULT ZeltoTrace::RequestPoints(std::uint64_t start, std::uint64_t end, std::uint32_t* id) {
  if (id == nullptr) return E_INVALIDARG;
  *id = NewRequestId();
  return QueueRead({.kind = ReadRequest::Kind::kPoints, .id = *id, .start = start, .end = end});
}

// Puts the request in one of two places under the lock that SetMaster holds while it empties the
// list, so each request is either in the list in time to be moved or goes straight to the master.
HRESULT ZeltoTrace::QueueRead(ReadRequest request) noexcept {
  request.requester = user_id();
  return NoThrow([&] {
    const ScopedLock lock(lock_);
    if (master_) {
      master_->QueueReadRequest(request);
    } else {
      pending_reads_.push_back(request);
    }
    return S_OK;
  });
}

// Cancels in both places under one lock, so that SetMaster cannot move the request between the two
// steps. Of the kept requests only one for points is dropped, and a value request with that id
// stays. An id that matches nothing in the list still gives S_OK.
HRESULT ZeltoTrace::CancelRequest(std::uint32_t id) {
  return NoThrow([&] {
    const ScopedLock lock(lock_);
    if (master_) master_->reads().CancelReadRequest(id);
    std::erase_if(pending_reads_, [id](const ReadRequest& request) {
      return request.id == id && request.kind == ReadRequest::Kind::kPoints;
    });
    return S_OK;
  });
}

// Initialize accepts a trace without a receiver if a server is named, and then this and the other
// callbacks drop what they are given.
void ZeltoTrace::Notify(ConnectEvent event, HRESULT result, std::uint32_t extra) {
  if (receiver_) receiver_->OnNotify(event, result, extra);
}

void ZeltoTrace::NotifyValue(std::uint32_t value) {
  if (receiver_) IgnoreExceptions([&] { receiver_->OnValue(value); });
}

void ZeltoTrace::OnPoints(std::uint32_t id, HRESULT result, IZeltoTracePointEnumerator* points) {
  if (receiver_) IgnoreExceptions([&] { receiver_->OnPoints(id, result, points); });
}

void ZeltoTrace::OnValueRead(std::uint64_t time, std::uint32_t flags, std::uint32_t id,
                             HRESULT result) {
  // The receiver takes the time as two halves: 0x0000000500000007 arrives as low 7 and high 5.
  const auto low = static_cast<std::uint32_t>(time);
  const auto high = static_cast<std::uint32_t>(time >> 32);
  if (receiver_) IgnoreExceptions([&] { receiver_->OnValueRead(low, high, flags, id, result); });
}

}  // namespace jxhist
