#pragma once

#include <sys/resource.h>

#include <chrono>
#include <thread>

namespace jxhist::test {

// The processor time that all threads of this process use while the calling thread sleeps for
// `window`. What the test waits for here is the passing of time itself.
inline std::chrono::microseconds ProcessorTimeOver(std::chrono::milliseconds window) {
  const auto used = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto microseconds = [](const timeval& time) {
      return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
    };
    return microseconds(usage.ru_utime) + microseconds(usage.ru_stime);
  };
  const std::chrono::microseconds before = used();
  std::this_thread::sleep_for(window);
  return used() - before;
}

}  // namespace jxhist::test
