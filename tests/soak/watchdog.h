#pragma once

#include <chrono>
#include <concepts>
#include <list>
#include <stop_token>
#include <string_view>
#include <thread>

#include "harness/wait.h"
#include "platform/critical_section.h"

namespace jxhist::soak {

// Ends the process with a breach when something takes far longer than any fault lasts. Any thread
// may use it.
class Watchdog {
 public:
  // `what` names `action` in the report.
  void Watch(std::string_view what, std::invocable auto action) {
    const auto task = Begin(what);
    action();
    End(task);
  }

  void Await(std::string_view what, std::predicate auto condition) {
    Watch(what, [&] {
      while (!test::WaitUntil(condition)) {
      }
    });
  }

 private:
  struct Task {
    std::string_view what;
    std::chrono::steady_clock::time_point deadline;
  };
  using Tasks = std::list<Task>;

  Tasks::iterator Begin(std::string_view what);
  void End(Tasks::iterator task);
  void Patrol(const std::stop_token& stop);

  CriticalSection lock_;
  // The oldest comes first.
  Tasks tasks_ GUARDED_BY(lock_);
  std::jthread patrol_{[this](const std::stop_token& stop) { Patrol(stop); }};
};

}  // namespace jxhist::soak
