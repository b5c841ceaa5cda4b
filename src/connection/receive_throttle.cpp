/*
 * Keeps a running total of undelivered bytes and open requests, from which each Ticket takes its
 * own share back when it is destroyed.
 */
#include "connection/receive_throttle.h"

namespace jxhist {

void ReceiveThrottle::SetConnected(bool connected) {
  const ScopedLock lock(lock_);
  connected_ = connected;
  changed_.NotifyAll();
}

void ReceiveThrottle::WaitForRoom() {
  const ScopedLock lock(lock_);
  while (!MayRead()) changed_.Wait(lock_);
}

ReceiveThrottle::Ticket ReceiveThrottle::Add(Load load) {
  const ScopedLock lock(lock_);
  load_.undelivered_bytes += load.undelivered_bytes;
  load_.requests += load.requests;
  // A new request can let a paused thread go on, so adding wakes it too.
  changed_.NotifyAll();
  return {this, Unload{shared_from_this(), load}};
}

void ReceiveThrottle::Remove(Load load) {
  const ScopedLock lock(lock_);
  load_.undelivered_bytes -= load.undelivered_bytes;
  load_.requests -= load.requests;
  changed_.NotifyAll();
}

bool ReceiveThrottle::MayRead() const {
  // With 5 MiB undelivered and no request the thread pauses; one CountRequest or
  // SetConnected(false) releases it.
  return load_.undelivered_bytes <= kLimit || load_.requests > 0 || !connected_;
}

}  // namespace jxhist
