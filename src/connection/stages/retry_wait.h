#pragma once

#include <chrono>

namespace jxhist {

// How long a connect step that failed waits before it is tried again: 3 s, unless a test sets it.
std::chrono::milliseconds ConnectRetryWait();
void SetConnectRetryWait(std::chrono::milliseconds wait);

}  // namespace jxhist
