#include "platform/event.h"

namespace jxhist {

void Event::Set() {
  const std::lock_guard lock(mutex_);
  signalled_ = true;
  // Under the lock, because the waiter may destroy the event as soon as it sees the flag.
  changed_.notify_all();
}

void Event::Reset() {
  const std::lock_guard lock(mutex_);
  signalled_ = false;
}

void Event::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return signalled_; });
  Consume();
}

bool Event::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, timeout, [this] { return signalled_; })) return false;
  Consume();
  return true;
}

void Event::Consume() {
  if (mode_ == Mode::kAutoReset) signalled_ = false;
}

}  // namespace jxhist
