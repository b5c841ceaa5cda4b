#include "connection/status_history.h"

#include <utility>

namespace jxhist {

std::uint32_t StatusHistory::Record(const ConnectStatus& status) {
  const ScopedLock lock(lock_);
  was_opened_ = was_opened_ || status == opened_;
  // A loss that is over is no news to a user that was not there.
  if (status == opened_ || status.event == ConnectEvent::kReconnected) {
    last_.reset();
  } else {
    last_ = status;
  }
  if (newcomer_ != 0) backlog_.push_back(status);
  return newcomer_;
}

void StatusHistory::BeginReplay(const MasterUser& newcomer) {
  const ScopedLock lock(lock_);
  std::list<ConnectStatus> backlog;
  if (was_opened_) backlog.push_back(opened_);
  if (last_) backlog.push_back(*last_);
  backlog_ = std::move(backlog);
  newcomer_ = newcomer.user_id();
}

std::optional<ConnectStatus> StatusHistory::NextToReplay() {
  const ScopedLock lock(lock_);
  if (backlog_.empty()) {
    newcomer_ = 0;
    return std::nullopt;
  }
  const ConnectStatus next = backlog_.front();
  backlog_.pop_front();
  return next;
}

}  // namespace jxhist
