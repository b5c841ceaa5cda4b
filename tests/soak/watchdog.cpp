/*
 * Keeps a list of the tasks under way, which the patrol thread checks about every 100 ms. Once the
 * oldest has run for 60 seconds, it reports all that are listed and gives up.
 */
#include "soak/watchdog.h"

#include "soak/report.h"

namespace jxhist::soak {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kLimit{60};
constexpr std::chrono::milliseconds kPatrolPeriod{100};

}  // namespace

Watchdog::Tasks::iterator Watchdog::Begin(std::string_view what) {
  const ScopedLock lock(lock_);
  // The clock is read under the lock and the limit is the same for all, so the front task has the
  // earliest deadline.
  return tasks_.insert(tasks_.end(), {what, Clock::now() + kLimit});
}

void Watchdog::End(Tasks::iterator task) {
  const ScopedLock lock(lock_);
  tasks_.erase(task);
}

void Watchdog::Patrol(const std::stop_token& stop) {
  while (!stop.stop_requested()) {
    std::this_thread::sleep_for(kPatrolPeriod);
    const ScopedLock lock(lock_);
    if (tasks_.empty() || Clock::now() < tasks_.front().deadline) continue;
    for (const Task& task : tasks_) Breach("hung: ", task.what);
    GiveUp();
  }
}

}  // namespace jxhist::soak
