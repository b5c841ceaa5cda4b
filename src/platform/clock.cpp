#include "platform/clock.h"

#include <atomic>

#include "platform/system_time.h"

namespace jxhist {
namespace {

namespace chrono = std::chrono;

// Null stands for the system's clocks, which so stay readable while the process starts and exits.
constinit std::atomic<const Clock*> replacement = nullptr;

chrono::nanoseconds Uptime() {
  const Clock* clock = replacement.load();
  return clock != nullptr ? clock->Uptime() : chrono::steady_clock::now().time_since_epoch();
}

chrono::system_clock::time_point WallTime() {
  const Clock* clock = replacement.load();
  return clock != nullptr ? clock->WallTime() : chrono::system_clock::now();
}

}  // namespace

const Clock* ReplaceClock(const Clock* clock) { return replacement.exchange(clock); }

std::uint64_t QueryPerformanceCounter() { return static_cast<std::uint64_t>(Uptime().count()); }

std::uint32_t GetTickCount() {
  return static_cast<std::uint32_t>(chrono::floor<chrono::milliseconds>(Uptime()).count());
}

std::uint64_t CurrentFileTime() {
  const auto ticks = chrono::floor<FileTimeTicks>(WallTime().time_since_epoch());
  return kUnixEpochFileTime + static_cast<std::uint64_t>(ticks.count());
}

}  // namespace jxhist
