#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace vq::rpx::osdep {

// Measures durations with the performance counter.
class HighResolutionClock {
 public:
  // The unit that makes Now count milliseconds.
  static constexpr std::uint32_t kMilliseconds = 1'000'000;

  // The time since the system started, in units of `unit` nanoseconds, which is not zero. The
  // reading wraps; the unsigned difference of two readings is right across one wrap.
  std::uint32_t Now(std::uint32_t unit) const {
    return static_cast<std::uint32_t>(jxhist::QueryPerformanceCounter() * nanoseconds_per_tick_ /
                                      unit);
  }

 private:
  std::uint64_t nanoseconds_per_tick_ = std::nano::den / jxhist::kPerformanceFrequency;
};

}  // namespace vq::rpx::osdep
