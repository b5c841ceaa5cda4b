#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "jxhist/implements.h"
#include "jxhist/trace_logger.h"
#include "traces/channel/page_master.h"
#include "traces/logging/page_sender.h"
#include "traces/logging/value_buffer.h"
#include "values/callback_ptr.h"

namespace jxhist {

// What happens when values come faster than they are sent.
struct FlowControl {
  // Of the encoded bytes that wait; 0 is none.
  std::uint32_t limit = 0;
  bool blocking = false;
};

// Does the work of NewZeltoTraceLoggerEx. Throws if the library is not started or memory runs out.
HRESULT CreateTraceLogger(const TraceInfo* info, FlowControl flow,
                          IZeltoTraceLoggerReceiver* receiver, std::u16string_view server,
                          std::u16string_view database, IZeltoTraceLogger** logger);

// The writer of one trace. The receiver is asked for the time before any lock is taken, because it
// may log or release from there.
class ZeltoTraceLogger final : public Implements<IZeltoTraceLogger>, public WritingUser {
 public:
  // `info` has passed Encoder::CheckInfo.
  ZeltoTraceLogger(const TraceInfo& info, FlowControl flow, IZeltoTraceLoggerReceiver& receiver);

  // Starts to connect.
  HRESULT Initialize(const TraceInfo& info, std::u16string_view server,
                     std::u16string_view database);

  // IZeltoTraceLogger
  HRESULT LogValue(const VarData* value, std::uint64_t time, std::uint64_t second_time,
                   std::uint32_t quality) override;
  HRESULT SetInfo(const TraceInfo* info) override;

  // WritingUser
  bool SetMaster(MasterBase* master) override;
  void Notify(ConnectEvent event, HRESULT result, std::uint32_t extra) override;
  void NotifyValue(std::uint32_t value) override;
  void DrainQueue() override;
  void FlushPage() override;
  void FlushAll() override;

 private:
  using Answer = ValueBuffer::Answer;

  ~ZeltoTraceLogger() override;
  void OnFinalRelease() noexcept override;
  void StopWaiting();

  Encoder::Now CurrentTime();

  Answer Accept(const LoggedValue& logged);
  bool CanHelp(const Answer& answer) const;
  Answer HelpAndOffer(const LoggedValue& logged, Answer answer);
  HRESULT OpenPage();
  HRESULT MakeRoom();

  HRESULT SendInfo(const TraceInfo& info) REQUIRES(send_lock_);
  HRESULT SendPendingInfo() REQUIRES(send_lock_);
  HRESULT Drain(Encoder::Now now) REQUIRES(send_lock_);
  HRESULT DrainAll(Encoder::Now now) REQUIRES(send_lock_);

  const CallbackPtr<IZeltoTraceLoggerReceiver> receiver_;
  const bool blocking_;
  // Null until the trace may be written. It outlives every call that uses it: the binding holds it
  // until the last Release, and after that only the master itself calls.
  std::atomic<PageMaster*> master_ = nullptr;
  // Counted among the loggers that wait for their master.
  std::atomic<bool> waiting_ = false;
  ValueBuffer values_;

  // Held across requests, and taken before the lock of `values_`.
  CriticalSection send_lock_;
  PageSender sender_ GUARDED_BY(send_lock_){values_};
  // The changes of attributes that wait for the first drain; without a mask if there are none. Gone
  // once the server has them.
  std::optional<TraceInfo> pending_info_ GUARDED_BY(send_lock_) = TraceInfo();
  // The last flush has been made, and the trace may have another writer.
  bool finished_ GUARDED_BY(send_lock_) = false;
};

}  // namespace jxhist
