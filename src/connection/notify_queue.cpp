/*
 * Hands out masters in the order they were pushed, with a deque for the order and a flag per
 * master that keeps a second Push from queuing it again.
 */
#include "connection/notify_queue.h"

#include <utility>

#include "connection/master_base.h"

namespace jxhist {

void NotifyQueue::Add(MasterBase& master) {
  const ScopedLock lock(lock_);
  is_queued_.emplace(&master, false);
}

void NotifyQueue::Remove(MasterBase& master) {
  const ScopedLock lock(lock_);
  is_queued_.erase(&master);
}

void NotifyQueue::Push(MasterBase& master) {
  const ScopedLock lock(lock_);
  const auto entry = is_queued_.find(&master);
  if (entry == is_queued_.end() || entry->second) return;
  order_.push_back(&master);
  entry->second = true;
}

ComPtr<MasterBase> NotifyQueue::Pop() {
  const ScopedLock lock(lock_);
  while (!order_.empty()) {
    const auto entry = is_queued_.find(order_.front());
    order_.pop_front();
    // A master removed since its Push is skipped. Clearing the flag here lets the next Push queue
    // the master again.
    if (entry != is_queued_.end() && std::exchange(entry->second, false)) {
      return ComPtr(entry->first);
    }
  }
  return nullptr;
}

}  // namespace jxhist
