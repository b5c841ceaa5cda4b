#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>

#include "jxhist/trace_info.h"
#include "jxhist/var_data.h"
#include "platform/critical_section.h"
#include "traces/page/encoder.h"

namespace jxhist {

// The arguments of one LogValue.
struct LoggedValue {
  const VarData& value;
  std::uint64_t time;
  std::uint64_t second_time;
  std::uint32_t quality;
};

// The values that a logger has accepted and not yet handed to its sender. They are queued until
// Drain has emptied the queue, and encoded at once from then on. One lock guards both, so no value
// overtakes another. Any thread may call it; nothing in it waits for the server or the application.
class ValueBuffer {
 public:
  enum class Verdict {
    kTaken,
    kQueueFull,
    kOverLimit,
    // The value is refused with the result that comes with the verdict.
    kFailed,
    // Offer it again after Open.
    kNeedsPage,
    // Offer it again with the application's current time.
    kNeedsTime,
  };

  struct Answer {
    Verdict verdict;
    HRESULT result = S_OK;
    // The message is large enough to be sent: with a limit, more than half of it.
    bool wants_flush = false;
  };

  // `info` has passed Encoder::CheckInfo. A `limit` of 0 is none.
  ValueBuffer(const TraceInfo& info, std::uint32_t limit);

  // Whether the value can be stored at all.
  HRESULT Check(const LoggedValue& logged) const;
  // Takes the whole of a checked value, or nothing. `now` is null until the application is asked.
  // If the answer's verdict is `gap_at`, the value counts as refused because nothing can be sent,
  // and the next value follows a break; no other value comes between them.
  Answer Offer(const LoggedValue& logged, const Encoder::Now* now,
               std::optional<Verdict> gap_at = std::nullopt);
  // Whether the last value offered needed the current time, as the next one probably does. Asking
  // before the first offer spares a second one. Any thread may call it.
  bool ExpectsToNeedTime() const { return needed_time_.load(std::memory_order_relaxed); }

  bool IsQueueing() const;
  // Encodes queued values as far as there is room. False if they need Open first.
  bool Drain(Encoder::Now now);

  // While the last send has failed, only a little more is taken.
  void SetSendResult(HRESULT result);

  // As in Encoder.
  void copyAttributes(const TraceInfo& info);
  bool IsOpen() const;
  void Open(const ServerPage& page);
  void Reset(const ServerPage& page);
  void LogClosingRecord();
  bool TailNeedsCurrentTime() const;
  std::optional<PageMessage> TakePageMessage(Encoder::Now now, MessageBuffer* spare);

 private:
  struct QueuedTraceValue {
    VarData value;
    std::uint64_t time;
    std::uint64_t second_time;
    std::uint32_t quality;
    // Whether a value was refused after the one queued before it.
    bool follows_gap;
  };

  Answer Take(const LoggedValue& logged, const Encoder::Now* now) REQUIRES(lock_);
  Answer Enqueue(const LoggedValue& logged) REQUIRES(lock_);
  void MarkGap() REQUIRES(lock_);
  // The size of the message from which on it asks to be sent.
  std::size_t FlushSize() const;
  bool IsOverLimit() const REQUIRES(lock_);
  bool IsBackedUp() const REQUIRES(lock_);

  const std::uint32_t limit_;

  mutable CriticalSection lock_;
  Encoder encoder_ GUARDED_BY(lock_);
  // Gone once it has been drained.
  std::optional<std::deque<QueuedTraceValue>> queue_ GUARDED_BY(lock_);
  HRESULT send_result_ GUARDED_BY(lock_) = S_OK;
  // A queued logger refused a value, and has queued none since.
  bool gap_pending_ GUARDED_BY(lock_) = false;
  // The encoder's, for Check.
  std::atomic<std::uint32_t> resolution_;
  std::atomic<bool> needed_time_ = false;
};

}  // namespace jxhist
