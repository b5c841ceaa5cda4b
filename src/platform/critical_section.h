#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/thread_annotations.h"

namespace jxhist {

// A lock that the thread which holds it may take again.
class CAPABILITY("mutex") CriticalSection {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

// Holds a critical section until the end of the scope.
class SCOPED_CAPABILITY ScopedLock {
 public:
  [[nodiscard]] explicit ScopedLock(CriticalSection& section) ACQUIRE(section) : section_(section) {
    section_.lock();
  }
  ~ScopedLock() RELEASE() { section_.unlock(); }

  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  CriticalSection& section_;
};

// Lets a thread sleep until state that a critical section guards has changed.
class Condition {
 public:
  // The caller holds `section` exactly once, and tests its condition again afterwards.
  void Wait(CriticalSection& section) REQUIRES(section) { changed_.wait(section); }
  // As Wait, but returns at `deadline` at the latest.
  void WaitUntil(CriticalSection& section, std::chrono::steady_clock::time_point deadline)
      REQUIRES(section) {
    changed_.wait_until(section, deadline);
  }
  void NotifyAll() { changed_.notify_all(); }

 private:
  std::condition_variable_any changed_;
};

}  // namespace jxhist
