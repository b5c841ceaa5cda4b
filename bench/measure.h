#pragma once

#include <chrono>
#include <concepts>
#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace bench {

// What a measurement found, by name. A name has no blanks.
using Figures = std::map<std::string, double>;

// The size of a page of a trace.
inline constexpr std::size_t kPageBytes = 4096;
inline constexpr double kMicrosecondsPerSecond = 1e6;
inline constexpr double kKibPerMib = 1024;

double SecondsOf(std::invocable auto work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double PerSecond(std::size_t count, double seconds) {
  return static_cast<double>(count) / seconds;
}

inline double MicrosecondsEach(std::size_t count, double seconds) {
  return kMicrosecondsPerSecond / PerSecond(count, seconds);
}

// The memory that this process has in RAM, now and at its most.
double ResidentKib();
double PeakResidentKib();

// Runs `measure` in a child process, where neither the heap nor the library's page cache has seen
// earlier measurements. The caller is not running the library. A failure throws std::runtime_error.
Figures InFreshProcess(const std::function<Figures()>& measure);

}  // namespace bench
