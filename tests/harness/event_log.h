#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "harness/wait.h"
#include "jxhist/connect_event.h"
#include "jxhist/result.h"
#include "platform/critical_section.h"

namespace jxhist::test {

// The connection events that one object has heard, in order. Any thread may call it.
class EventLog {
 public:
  struct Entry {
    ConnectEvent event;
    HRESULT result = S_OK;

    friend bool operator==(const Entry&, const Entry&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Entry& entry) {
      return out << std::hex << "0x" << static_cast<std::uint32_t>(entry.event) << "/0x"
                 << static_cast<std::uint32_t>(entry.result) << std::dec;
    }
  };

  void Record(ConnectEvent event, HRESULT result) {
    const ScopedLock lock(lock_);
    entries_.push_back({event, result});
  }

  std::vector<Entry> entries() const {
    const ScopedLock lock(lock_);
    return entries_;
  }

  std::size_t Count(ConnectEvent event, HRESULT result = S_OK) const {
    return static_cast<std::size_t>(std::ranges::count(entries(), Entry{event, result}));
  }

  // Waits until the event has been heard `count` times in all.
  [[nodiscard]] bool WaitFor(ConnectEvent event, HRESULT result = S_OK,
                             std::size_t count = 1) const {
    return WaitUntil([&] { return Count(event, result) >= count; });
  }

  void Clear() {
    const ScopedLock lock(lock_);
    entries_.clear();
  }

 private:
  mutable CriticalSection lock_;
  std::vector<Entry> entries_ GUARDED_BY(lock_);
};

}  // namespace jxhist::test
