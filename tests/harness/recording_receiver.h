#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "harness/event_log.h"
#include "jxhist/com_ptr.h"
#include "jxhist/implements.h"

namespace jxhist::test {

// The part that all receivers have: it records the events of the connection.
template <typename Interface>
class RecordingReceiver : public Implements<Interface> {
 public:
  EventLog& events() { return events_; }

  // Runs `action` inside the next call that reports `event`, before the event is recorded.
  void On(ConnectEvent event, std::function<void()> action) {
    const ScopedLock lock(lock_);
    actions_[event] = std::move(action);
  }

  void OnNotify(ConnectEvent event, HRESULT result, std::uint32_t /*extra*/) override {
    std::function<void()> action;
    {
      const ScopedLock lock(lock_);
      action.swap(actions_[event]);
    }
    if (action) action();
    events_.Record(event, result);
  }

  void OnValue(std::uint32_t /*value*/) override {}

 private:
  EventLog events_;
  CriticalSection lock_;
  std::map<ConnectEvent, std::function<void()>> actions_ GUARDED_BY(lock_);
};

// An object of the library, with the receiver that it reports to.
template <typename Object, typename Receiver>
struct Reporting {
  Object* operator->() const { return object.get(); }
  EventLog& events() const { return receiver->events(); }
  void Release() { object.Reset(); }

  ComPtr<Receiver> receiver = MakeCom<Receiver>();
  ComPtr<Object> object;
};

}  // namespace jxhist::test
