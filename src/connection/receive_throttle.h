#pragma once

#include <cstddef>
#include <memory>

#include "platform/critical_section.h"

namespace jxhist {

// Keeps a socket's receiving thread from reading far ahead of the NotifyThread, so that the rest of
// a long answer waits at the server and not in memory here.
//
// The limit is soft. The thread never pauses while a request needs it or the socket is dead, so an
// application's callback, which holds up the NotifyThread, cannot come to wait for itself.
//
// Its lock is a leaf. Create it with std::make_shared, because a message may outlive its socket.
class ReceiveThrottle : public std::enable_shared_from_this<ReceiveThrottle> {
  struct Load {
    std::size_t undelivered_bytes;
    std::size_t requests;
  };

  struct Unload {
    void operator()(ReceiveThrottle* throttle) const { throttle->Remove(load); }

    std::shared_ptr<ReceiveThrottle> keep_alive;
    Load load;
  };

 public:
  // What it was taken for counts for as long as it exists.
  using Ticket = std::unique_ptr<ReceiveThrottle, Unload>;

  [[nodiscard]] Ticket CountUndelivered(std::size_t bytes) { return Add({bytes, 0}); }
  [[nodiscard]] Ticket CountRequest() { return Add({0, 1}); }
  void SetConnected(bool connected);

  // On the receiving thread, which holds no lock of the socket.
  void WaitForRoom();

 private:
  static constexpr std::size_t kLimit = 4 * 1024 * 1024;

  Ticket Add(Load load);
  void Remove(Load load);
  bool MayRead() const REQUIRES(lock_);

  CriticalSection lock_;
  Condition changed_;
  Load load_ GUARDED_BY(lock_){};
  bool connected_ GUARDED_BY(lock_) = true;
};

}  // namespace jxhist
