#pragma once

#include <csignal>
#include <thread>
#include <utility>

namespace jxhist {

// Keeps signals from the calling thread until the end of the scope. Those that are about the thread
// itself, a fault or a profiler's tick, still come.
class ScopedSignalBlock {
 public:
  ScopedSignalBlock();
  ~ScopedSignalBlock();

  ScopedSignalBlock(const ScopedSignalBlock&) = delete;
  ScopedSignalBlock& operator=(const ScopedSignalBlock&) = delete;

 private:
  sigset_t previous_{};
};

// Starts a thread that leaves the process's signals to the host, as do the threads that it starts
// in turn. Otherwise a SIGTERM that the host has blocked, to wait for it, would end the process.
template <typename F>
std::jthread StartThread(F&& body) {
  const ScopedSignalBlock inherited;
  return std::jthread(std::forward<F>(body));
}

}  // namespace jxhist
