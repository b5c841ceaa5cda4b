#pragma once

#include <chrono>
#include <thread>
#include <type_traits>

#include "values/boundary.h"

namespace jxhist {

// NoThrow for a step that nobody could ask for again, such as a logger's last send: it is repeated
// while it fails for want of memory, for about a quarter of a second. `step` returns a result code
// or nothing, and a failure must leave it safe to repeat.
template <typename F>
HRESULT RetryForMemory(const F& step) noexcept {
  constexpr std::chrono::milliseconds kLongestPause{128};
  for (std::chrono::milliseconds pause{1};; pause *= 2) {
    const HRESULT result = NoThrow([&step] {
      if constexpr (std::is_void_v<decltype(step())>) {
        step();
        return S_OK;
      } else {
        return step();
      }
    });
    if (result != E_OUTOFMEMORY || pause > kLongestPause) return result;
    std::this_thread::sleep_for(pause);
  }
}

}  // namespace jxhist
