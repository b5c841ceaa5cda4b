#include "traces/logging/zelto_trace_logger.h"

#include <locale>
#include <optional>
#include <sstream>
#include <utility>

#include "connection/diagnostics.h"
#include "connection/master_manager.h"
#include "connection/settings.h"
#include "connection/trace_info_codec.h"
#include "values/boundary.h"
#include "values/retry_for_memory.h"
#include "values/text.h"

namespace jxhist {
namespace {

using Verdict = ValueBuffer::Verdict;

// A failure that lasts would fill the log, so only a change of the code is written.
void ReportFailure(HRESULT result) {
  static constinit std::atomic<HRESULT> last_failure = S_OK;
  if (last_failure.exchange(result) == result) return;
  std::ostringstream line;
  line.imbue(std::locale::classic());
  line << "Logging failed:" << std::hex << static_cast<std::uint32_t>(result) << '\n';
  WriteDiagnostic(line.view());
}

void CountRefusal(const ValueBuffer::Answer& answer) {
  Count(DiagnosticCounter::kLF);
  if (answer.verdict == Verdict::kQueueFull) {
    Count(DiagnosticCounter::kFBF);
    return;
  }
  if (answer.verdict == Verdict::kOverLimit) Count(DiagnosticCounter::kSBF);
  IgnoreExceptions([&] { ReportFailure(answer.result); });
}

}  // namespace

HRESULT CreateTraceLogger(const TraceInfo* info, FlowControl flow,
                          IZeltoTraceLoggerReceiver* receiver, std::u16string_view server,
                          std::u16string_view database, IZeltoTraceLogger** logger) {
  if (logger == nullptr) return E_INVALIDARG;
  *logger = nullptr;
  Count(DiagnosticCounter::kTLR);
  if (info == nullptr || receiver == nullptr || View(info->name).empty()) return E_INVALIDARG;
  if (const HRESULT result = Encoder::CheckInfo(*info); Failed(result)) return result;

  ComPtr<ZeltoTraceLogger> created = MakeCom<ZeltoTraceLogger>(*info, flow, *receiver);
  const HRESULT result = created->Initialize(*info, server, database);
  if (Succeeded(result)) *logger = created.Detach();
  return result;
}

ZeltoTraceLogger::ZeltoTraceLogger(const TraceInfo& info, FlowControl flow,
                                   IZeltoTraceLoggerReceiver& receiver)
    : receiver_(&receiver), blocking_(flow.blocking), values_(info, flow.limit) {}

ZeltoTraceLogger::~ZeltoTraceLogger() { StopWaiting(); }

HRESULT ZeltoTraceLogger::Initialize(const TraceInfo& info, std::u16string_view server,
                                     std::u16string_view database) {
  waiting_ = true;
  Count(DiagnosticCounter::kTLO);
  return library().masters().RequestConnection(info.name, info, *this, /*is_logger=*/true,
                                               /*read_only=*/false, server, database);
}

// A receiver that logs during the last flush takes the count through zero once more.
void ZeltoTraceLogger::OnFinalRelease() noexcept {
  if (!IsClosing()) Close();
}

void ZeltoTraceLogger::StopWaiting() {
  if (waiting_.exchange(false)) Count(DiagnosticCounter::kTLO, -1);
}

bool ZeltoTraceLogger::SetMaster(MasterBase* master) {
  auto* const page_master = dynamic_cast<PageMaster*>(master);
  if (page_master == nullptr) return false;
  master_ = page_master;
  StopWaiting();
  return true;
}

void ZeltoTraceLogger::Notify(ConnectEvent event, HRESULT result, std::uint32_t extra) {
  receiver_->OnNotify(event, result, extra);
}

void ZeltoTraceLogger::NotifyValue(std::uint32_t value) { receiver_->OnValue(value); }

// A value that the receiver logs while it is being asked goes without the time, or the two would
// call each other for ever.
Encoder::Now ZeltoTraceLogger::CurrentTime() {
  static constinit thread_local const ZeltoTraceLogger* asking = nullptr;
  if (asking == this) return std::nullopt;
  const ZeltoTraceLogger* const outer = std::exchange(asking, this);
  std::uint64_t time = 0;
  const HRESULT result = NoThrow([&] { return receiver_->GetCurrentTime(&time); });
  asking = outer;
  return Succeeded(result) ? Encoder::Now(time) : std::nullopt;
}

HRESULT ZeltoTraceLogger::LogValue(const VarData* value, std::uint64_t time,
                                   std::uint64_t second_time, std::uint32_t quality) {
  if (value == nullptr) return E_INVALIDARG;
  return NoThrow([&] {
    const LoggedValue logged{*value, time, second_time, quality};
    if (const HRESULT result = values_.Check(logged); Failed(result)) return result;
    Count(DiagnosticCounter::kLR);
    if (master_ == nullptr && !GetUseTwoBuffers()) {
      Count(DiagnosticCounter::kLF);
      return E_FAIL;
    }
    const Answer answer = Accept(logged);
    if (answer.verdict != Verdict::kTaken) CountRefusal(answer);
    return answer.result;
  });
}

ValueBuffer::Answer ZeltoTraceLogger::Accept(const LoggedValue& logged) {
  // The receiver may release the application's last reference when it is asked for the time.
  ComPtr<IZeltoTraceLogger> self;
  Answer answer{Verdict::kNeedsTime};
  if (!values_.ExpectsToNeedTime()) answer = values_.Offer(logged, nullptr);
  if (CanHelp(answer)) {
    self = ComPtr<IZeltoTraceLogger>(this);
    answer = HelpAndOffer(logged, answer);
  }
  if (PageMaster* const master = master_; answer.wants_flush && master != nullptr) {
    master->RequestFlush();
  }
  return answer;
}

// Whether the caller's thread is to remove what stands in the way of its value.
bool ZeltoTraceLogger::CanHelp(const Answer& answer) const {
  if (answer.verdict == Verdict::kQueueFull || answer.verdict == Verdict::kOverLimit) {
    return blocking_ && master_ != nullptr;
  }
  return answer.verdict == Verdict::kNeedsPage || answer.verdict == Verdict::kNeedsTime;
}

ValueBuffer::Answer ZeltoTraceLogger::HelpAndOffer(const LoggedValue& logged, Answer answer) {
  Encoder::Now now;
  const Encoder::Now* asked = nullptr;
  do {
    const Verdict obstacle = answer.verdict;
    HRESULT result = S_OK;
    if (obstacle == Verdict::kNeedsTime) {
      now = CurrentTime();
      asked = &now;
    } else {
      result = obstacle == Verdict::kNeedsPage ? OpenPage() : MakeRoom();
    }
    // Even a send that failed may have taken the message out of the way.
    const std::optional<Verdict> gap_at = Failed(result) ? std::optional(obstacle) : std::nullopt;
    answer = values_.Offer(logged, asked, gap_at);
    if (answer.verdict == gap_at) return {Verdict::kFailed, result};
  } while (CanHelp(answer));
  return answer;
}

HRESULT ZeltoTraceLogger::OpenPage() {
  const ScopedLock lock(send_lock_);
  return sender_.OpenPage(*master_);
}

// A blocking writer sends for itself, so it never waits for a thread that is waiting for it.
HRESULT ZeltoTraceLogger::MakeRoom() {
  const Encoder::Now now = CurrentTime();
  const ScopedLock lock(send_lock_);
  const HRESULT result = DrainAll(now);
  return Failed(result) ? result : sender_.Flush(*master_, now);
}

HRESULT ZeltoTraceLogger::SetInfo(const TraceInfo* info) {
  if (info == nullptr) return E_INVALIDARG;
  return NoThrow([&] {
    if (const HRESULT result = Encoder::CheckInfo(*info); Failed(result)) return result;
    if ((info->mask & TraceInfo::kName) != 0) return E_FAIL;
    const ScopedLock lock(send_lock_);
    if (!pending_info_) return SendInfo(*info);
    MergeTraceInfo(*pending_info_, *info);
    return S_OK;
  });
}

HRESULT ZeltoTraceLogger::SendInfo(const TraceInfo& info) {
  PageMaster& master = *master_;
  HRESULT result = master.NewLogger();
  if (Succeeded(result)) result = master.SetInfo(info);
  if (Succeeded(result)) values_.copyAttributes(info);
  return result;
}

HRESULT ZeltoTraceLogger::SendPendingInfo() {
  const HRESULT result =
      pending_info_ && pending_info_->mask != 0 ? SendInfo(*pending_info_) : S_OK;
  if (Succeeded(result)) pending_info_.reset();
  return result;
}

HRESULT ZeltoTraceLogger::Drain(Encoder::Now now) {
  // Attributes that the server rejects stay pending, but do not hold up the values.
  if (SendPendingInfo() == ZELTO_E_DISCONNECTED) return ZELTO_E_DISCONNECTED;
  while (!values_.Drain(now)) {
    if (const HRESULT result = sender_.OpenPage(*master_); Failed(result)) return result;
  }
  return S_OK;
}

// Empties the queue, with as many flushes in between as the limit demands.
HRESULT ZeltoTraceLogger::DrainAll(Encoder::Now now) {
  HRESULT result = Drain(now);
  while (Succeeded(result) && values_.IsQueueing()) {
    result = sender_.Flush(*master_, now);
    if (Succeeded(result)) result = Drain(now);
  }
  return result;
}

void ZeltoTraceLogger::DrainQueue() {
  const Encoder::Now now = values_.IsQueueing() ? CurrentTime() : std::nullopt;
  const ScopedLock lock(send_lock_);
  if (master_ != nullptr && !finished_) Drain(now);
}

void ZeltoTraceLogger::FlushPage() {
  const Encoder::Now now = values_.TailNeedsCurrentTime() ? CurrentTime() : std::nullopt;
  const ScopedLock lock(send_lock_);
  if (master_ != nullptr && !finished_) sender_.Flush(*master_, now);
}

void ZeltoTraceLogger::FlushAll() {
  const ComPtr<PageMaster> master = PageMaster::Of(*this);
  if (!SetMaster(master.get())) return;
  const Encoder::Now now = CurrentTime();
  bool has_closing_record = false;
  RetryForMemory([&] {
    const ScopedLock lock(send_lock_);
    finished_ = true;
    if (const HRESULT result = DrainAll(now); Failed(result)) return result;
    if (!has_closing_record) values_.LogClosingRecord();
    has_closing_record = true;
    return sender_.Flush(*master, now);
  });
}

}  // namespace jxhist
