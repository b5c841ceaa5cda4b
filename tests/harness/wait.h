#pragma once

#include <chrono>
#include <concepts>
#include <thread>

namespace jxhist::test {

// Long enough for a busy machine under a sanitizer. Only a failing test waits it out.
inline constexpr std::chrono::milliseconds kPatience{20'000};

// Returns as soon as `condition` holds, or false when the time has run out.
[[nodiscard]] bool WaitUntil(std::predicate auto condition,
                             std::chrono::milliseconds timeout = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace jxhist::test
