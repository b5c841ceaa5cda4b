#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/event.h"

namespace jxhist {

// A thread that sleeps until it is woken. Its owner stops it before destroying it.
class JxThread {
 public:
  JxThread(const JxThread&) = delete;
  JxThread& operator=(const JxThread&) = delete;

  // Throws if the thread cannot be created.
  void Start();
  // Lets the pass under way finish, and returns when the thread has ended.
  void Stop();
  // Any thread may call it, at any time. A call during a pass brings about one more.
  void Wake() { event_.Set(); }
  // Whether the caller runs on this thread.
  bool IsCurrent() const { return current_ == this; }

 protected:
  JxThread() = default;
  ~JxThread() = default;

  // Returns once stop_flag() is set.
  virtual void Run() = 0;

  // Each sleeps until the thread is woken, and returns false if it is to end.
  bool Sleep();
  bool SleepAtMost(std::chrono::milliseconds limit);

  const std::atomic<bool>& stop_flag() const { return stop_flag_; }

 private:
  void ThreadProc();

  static inline constinit thread_local const JxThread* current_ = nullptr;

  Event event_;
  std::atomic<bool> stop_flag_ = false;
  std::jthread thread_;
};

}  // namespace jxhist
