#include "traces/channel/status_history.h"

#include <utility>

namespace jxhist {

std::uint32_t StatusHistory::Record(const TraceStatus& status) {
  const ScopedLock lock(lock_);
  was_opened_ = was_opened_ || status == kTraceIsOpen;
  // A loss that is over is no news to a user that was not there.
  if (status == kTraceIsOpen || status.event == ConnectEvent::kReconnected) {
    last_.reset();
  } else {
    last_ = status;
  }
  if (newcomer_ != 0) backlog_.push_back(status);
  return newcomer_;
}

void StatusHistory::BeginReplay(const MasterUser& newcomer) {
  const ScopedLock lock(lock_);
  std::list<TraceStatus> backlog;
  if (was_opened_) backlog.push_back(kTraceIsOpen);
  if (last_) backlog.push_back(*last_);
  backlog_ = std::move(backlog);
  newcomer_ = newcomer.user_id();
}

std::optional<TraceStatus> StatusHistory::NextToReplay() {
  const ScopedLock lock(lock_);
  if (backlog_.empty()) {
    newcomer_ = 0;
    return std::nullopt;
  }
  const TraceStatus next = backlog_.front();
  backlog_.pop_front();
  return next;
}

}  // namespace jxhist
