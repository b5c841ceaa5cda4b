#include "traces/logging/value_buffer.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "connection/settings.h"

namespace jxhist {
namespace {

// The size up to which the message may grow while the one before it cannot be sent.
constexpr std::size_t kSizeAfterFailure = 1024;
// A logger without a limit asks for a flush once its message is this large, so that the server
// stores one message while the next is being encoded.
constexpr std::size_t kFlushSizeWithoutLimit = 64 * 1024;

}  // namespace

ValueBuffer::ValueBuffer(const TraceInfo& info, std::uint32_t limit)
    : limit_(limit), encoder_(info, limit), resolution_(encoder_.resolution()) {
  if (GetUseTwoBuffers()) queue_.emplace();
}

HRESULT ValueBuffer::Check(const LoggedValue& logged) const {
  return logged.time < resolution_ ? ZELTO_E_ZERO_TIME : Encoder::CheckValue(logged.value);
}

ValueBuffer::Answer ValueBuffer::Offer(const LoggedValue& logged, const Encoder::Now* now,
                                       std::optional<Verdict> gap_at) {
  const ScopedLock lock(lock_);
  const Answer answer = Take(logged, now);
  if (answer.verdict == gap_at) MarkGap();
  return answer;
}

ValueBuffer::Answer ValueBuffer::Take(const LoggedValue& logged, const Encoder::Now* now) {
  if (queue_) return Enqueue(logged);
  if (!encoder_.IsOpen()) return {Verdict::kNeedsPage};
  if (IsBackedUp()) {
    encoder_.RequireBreak();
    return {Verdict::kFailed, send_result_};
  }
  if (IsOverLimit()) return {Verdict::kOverLimit, ZELTO_E_QUEUE_FULL, true};
  const bool needs_time = encoder_.NeedsCurrentTime(logged.value, logged.second_time);
  needed_time_.store(needs_time, std::memory_order_relaxed);
  if (now == nullptr && needs_time) return {Verdict::kNeedsTime};
  const HRESULT result = encoder_.encodeValue(logged.value, logged.time, logged.second_time,
                                              logged.quality, now != nullptr ? *now : std::nullopt);
  return {Failed(result) ? Verdict::kFailed : Verdict::kTaken, result,
          encoder_.size() > FlushSize()};
}

ValueBuffer::Answer ValueBuffer::Enqueue(const LoggedValue& logged) {
  const std::size_t count = queue_->size();
  const std::size_t max_count = GetMaxQueueSize();
  if (count > max_count) return {Verdict::kQueueFull, ZELTO_E_QUEUE_FULL, true};
  queue_->push_back({logged.value, logged.time, logged.second_time, logged.quality, gap_pending_});
  gap_pending_ = false;
  return {Verdict::kTaken, S_OK, count > max_count / 2};
}

std::size_t ValueBuffer::FlushSize() const {
  return limit_ != 0 ? limit_ / 2 : kFlushSizeWithoutLimit;
}

// An empty message always has room for one value, however low the limit is.
bool ValueBuffer::IsOverLimit() const {
  return limit_ != 0 && encoder_.HasRecords() && encoder_.size() > limit_;
}

bool ValueBuffer::IsBackedUp() const {
  return Failed(send_result_) && encoder_.size() >= kSizeAfterFailure;
}

// A queued logger marks the gap where it lies in the queue.
void ValueBuffer::MarkGap() {
  if (queue_) {
    gap_pending_ = true;
  } else {
    encoder_.RequireBreak();
  }
}

bool ValueBuffer::IsQueueing() const {
  const ScopedLock lock(lock_);
  return queue_.has_value();
}

bool ValueBuffer::Drain(Encoder::Now now) {
  const ScopedLock lock(lock_);
  if (!queue_) return true;
  for (; !queue_->empty(); queue_->pop_front()) {
    if (!encoder_.IsOpen()) return false;
    if (IsOverLimit() || IsBackedUp()) return true;
    // The value was checked when it was queued, but the resolution may have grown coarser since.
    const QueuedTraceValue& next = queue_->front();
    const std::uint64_t time = std::max<std::uint64_t>(next.time, encoder_.resolution());
    if (next.follows_gap) encoder_.RequireBreak();
    encoder_.encodeValue(next.value, time, next.second_time, next.quality, now);
  }
  queue_.reset();
  if (std::exchange(gap_pending_, false)) encoder_.RequireBreak();
  return true;
}

void ValueBuffer::SetSendResult(HRESULT result) {
  const ScopedLock lock(lock_);
  send_result_ = result;
}

void ValueBuffer::copyAttributes(const TraceInfo& info) {
  const ScopedLock lock(lock_);
  encoder_.copyAttributes(info);
  resolution_ = encoder_.resolution();
}

bool ValueBuffer::IsOpen() const {
  const ScopedLock lock(lock_);
  return encoder_.IsOpen();
}

void ValueBuffer::Open(const ServerPage& page) {
  const ScopedLock lock(lock_);
  encoder_.Open(page);
}

void ValueBuffer::Reset(const ServerPage& page) {
  const ScopedLock lock(lock_);
  encoder_.Reset(page);
}

void ValueBuffer::LogClosingRecord() {
  const ScopedLock lock(lock_);
  encoder_.LogClosingRecord();
}

bool ValueBuffer::TailNeedsCurrentTime() const {
  const ScopedLock lock(lock_);
  return encoder_.TailNeedsCurrentTime();
}

std::optional<PageMessage> ValueBuffer::TakePageMessage(Encoder::Now now, MessageBuffer* spare) {
  const ScopedLock lock(lock_);
  // While later values are queued, the last encoded one does not hold until now.
  return encoder_.TakePageMessage(queue_ ? std::nullopt : now, spare);
}

}  // namespace jxhist
