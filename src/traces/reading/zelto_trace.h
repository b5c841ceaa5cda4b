#pragma once

#include <cstdint>
#include <list>
#include <string_view>

#include "jxhist/implements.h"
#include "jxhist/trace.h"
#include "platform/event.h"
#include "traces/channel/page_master.h"
#include "values/callback_ptr.h"

namespace jxhist {

// The reader of one trace. Create it with CreateObject.
class ZeltoTrace final : public Implements<IZeltoTraceExRs, IZeltoTraceEx, IZeltoTrace>,
                         public ReadingUser {
 public:
  // Starts to connect. A `read_only` trace does not create a database that is missing.
  HRESULT Initialize(const char16_t* name, IZeltoTraceReceiver* receiver,
                     std::u16string_view server, std::u16string_view database, bool read_only);

  HRESULT CreateQuery(std::uint64_t start, std::uint64_t end, std::uint32_t timeout_ms,
                      IZeltoTraceQuery** query) override;
  HRESULT RequestValue(std::uint64_t time, std::uint32_t flags, std::uint32_t* id,
                       double level) override;
  HRESULT GetValue(std::int64_t* time, std::uint32_t* flags, double level,
                   std::uint32_t timeout_ms) override;
  HRESULT GetInfo(TraceInfo* info) override;
  HRESULT GetPointCount(std::uint64_t start, std::uint64_t end, std::uint32_t timeout_ms,
                        std::uint32_t* count) override;
  HRESULT RequestPoints(std::uint64_t start, std::uint64_t end, std::uint32_t* id) override;
  HRESULT CancelRequest(std::uint32_t id) override;
  HRESULT GetLastValue(std::uint32_t timeout_ms, std::uint32_t* flag, std::uint32_t* tag) override;
  HRESULT CreateQueryEx(const std::uint64_t* start, const std::uint64_t* end,
                        std::uint32_t timeout_ms, const QueryOptions* options,
                        IZeltoTraceQuery** query) override;
  HRESULT CreateQueryRs(const std::uint64_t* start, const std::uint64_t* end,
                        const std::uint64_t* interval, std::uint32_t timeout_ms,
                        IZeltoTraceQuery** query) override;

  bool SetMaster(MasterBase* master) override;
  void Notify(ConnectEvent event, HRESULT result, std::uint32_t extra) override;
  void NotifyValue(std::uint32_t value) override;
  void OnPoints(std::uint32_t id, HRESULT result, IZeltoTracePointEnumerator* points) override;
  void OnValueRead(std::uint64_t time, std::uint32_t flags, std::uint32_t id,
                   HRESULT result) override;

 private:
  ~ZeltoTrace() override;
  void OnFinalRelease() noexcept override { Close(); }

  // Null until the trace is open. From then on the trace keeps it alive.
  PageMaster* master() const;
  // The master, or null if the trace does not open in time.
  PageMaster* WaitOpen(std::uint32_t timeout_ms);
  // Runs the body of a blocking call with the master, or returns ZELTO_E_TIMEOUT.
  HRESULT WhenOpen(std::uint32_t timeout_ms, auto body) noexcept;
  HRESULT QueueRead(ReadRequest request) noexcept;

  CallbackPtr<IZeltoTraceReceiver> receiver_;
  Event opened_{Event::Mode::kManualReset};

  mutable CriticalSection lock_;
  ComPtr<PageMaster> master_ GUARDED_BY(lock_);
  // The reads that were asked for before there was a master.
  std::list<ReadRequest> pending_reads_ GUARDED_BY(lock_);
  // Whether the diagnostics count this trace among those that wait for their master.
  bool counted_as_waiting_ GUARDED_BY(lock_) = false;
};

}  // namespace jxhist
