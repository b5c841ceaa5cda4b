#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>

#include "jxhist/events.h"
#include "jxhist/implements.h"
#include "platform/critical_section.h"
#include "platform/event.h"
#include "values/output_file.h"

namespace jxhist {

// Writes the records of one query to a comma-separated file, on the NotifyThread, while the
// exporting thread waits. The first ending stands, and nothing is written after it.
class ExportRX final : public Implements<IZeltoEventsReceiver> {
 public:
  // The file stays the caller's. Once this returns, the one before it is no longer written to.
  void SetFile(OutputFile* file);

  // Ends the export if `result` is a failure.
  void Check(HRESULT result);

  bool IsOver() const { return result_ != kRunning; }
  // Returns after a batch, at the end, or after `timeout`.
  void Wait(std::chrono::milliseconds timeout) { event_.WaitFor(timeout); }
  // Once the export is over: S_OK if the file has taken the whole answer, or else the failure.
  HRESULT result() const { return result_; }

  void OnData(std::uint32_t seq, EventsAnswer code, std::uint32_t count, const EventRecord* records,
              const EventKind* kinds) override;
  void OnNotify(ConnectEvent event, HRESULT result, std::uint32_t extra) override;
  void OnValue(std::uint32_t /*value*/) override {}

 private:
  static constexpr HRESULT kRunning = S_FALSE;

  void End(HRESULT result);
  HRESULT WriteBatch(std::span<const EventRecord> records, const EventKind* kinds);
  bool WriteHeader() REQUIRES(file_lock_);
  bool WriteRow(const EventRecord& record, EventKind kind) REQUIRES(file_lock_);

  // Outside the lock, so that a slow disk does not hold up the progress reports.
  std::atomic<HRESULT> result_ = kRunning;
  Event event_;

  CriticalSection file_lock_;
  OutputFile* file_ GUARDED_BY(file_lock_) = nullptr;
  bool header_pending_ GUARDED_BY(file_lock_) = true;
};

}  // namespace jxhist
