#pragma once

#include <atomic>
#include <chrono>

#include "platform/clock.h"

namespace jxhist::test {

// While it exists, the library's clocks stand still until Advance moves them. Time-outs of waits
// still run in real time. Declare it before anything that starts a thread which reads the time.
class FakeClock final : public Clock {
 public:
  // Not zero, which callers may take to mean "never".
  static constexpr std::chrono::hours kInitialUptime{1};

  explicit FakeClock(std::chrono::system_clock::time_point start = std::chrono::system_clock::now())
      : start_(start) {
    previous_ = ReplaceClock(this);
  }
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;
  ~FakeClock() override { ReplaceClock(previous_); }

  void Advance(std::chrono::nanoseconds step) { elapsed_ns_ += step.count(); }

  std::chrono::nanoseconds Uptime() const override { return kInitialUptime + Elapsed(); }
  std::chrono::system_clock::time_point WallTime() const override { return start_ + Elapsed(); }

 private:
  std::chrono::nanoseconds Elapsed() const { return std::chrono::nanoseconds(elapsed_ns_.load()); }

  const std::chrono::system_clock::time_point start_;
  std::atomic<std::chrono::nanoseconds::rep> elapsed_ns_ = 0;
  const Clock* previous_ = nullptr;
};

}  // namespace jxhist::test
