#pragma once

#include <chrono>
#include <cstdint>

namespace jxhist {

// Where the library reads the time. Any thread may call it.
class Clock {
 public:
  virtual ~Clock() = default;

  // The time since the system started. It never goes back.
  virtual std::chrono::nanoseconds Uptime() const = 0;
  // The time of day, which may be set forward or back.
  virtual std::chrono::system_clock::time_point WallTime() const = 0;
};

// Makes the functions below read `clock`, or the system's clocks if it is null, and returns what
// they read before. The clock outlives every thread that may be reading it.
const Clock* ReplaceClock(const Clock* clock);

// Counts of the performance counter in a second.
inline constexpr std::uint64_t kPerformanceFrequency = std::nano::den;

// Counts since the system started.
std::uint64_t QueryPerformanceCounter();

// Milliseconds since the system started. The count wraps after 49 days, so compare differences.
std::uint32_t GetTickCount();

// The current time in units of 100 ns since 1601-01-01 00:00:00 UTC.
std::uint64_t CurrentFileTime();

}  // namespace jxhist
