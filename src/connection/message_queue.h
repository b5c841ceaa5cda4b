#pragma once

#include <list>
#include <optional>
#include <variant>

#include "connection/receive_throttle.h"
#include "jxhist/connect_event.h"
#include "platform/critical_section.h"
#include "values/message_buffer.h"

namespace jxhist {

// What one master has heard on the receiving thread and not yet delivered on the NotifyThread.
class MessageQueue {
 public:
  struct Message {
    MessageBuffer bytes;
    ReceiveThrottle::Ticket undelivered;
  };
  using Entry = std::variant<Message, ConnectEvent>;

  void Push(Entry entry) {
    const ScopedLock lock(lock_);
    entries_.push_back(std::move(entry));
  }

  // The oldest entry, if there is one.
  std::optional<Entry> Pop() {
    const ScopedLock lock(lock_);
    if (entries_.empty()) return std::nullopt;
    Entry entry = std::move(entries_.front());
    entries_.pop_front();
    return entry;
  }

 private:
  CriticalSection lock_;
  // Thousands of these stand empty, and an empty list owns no memory.
  std::list<Entry> entries_ GUARDED_BY(lock_);
};

}  // namespace jxhist
