#include "connection/stages/retry_wait.h"

#include <atomic>

namespace jxhist {
namespace {

std::atomic<std::chrono::milliseconds> retry_wait = std::chrono::milliseconds(3000);

}  // namespace

std::chrono::milliseconds ConnectRetryWait() { return retry_wait; }

void SetConnectRetryWait(std::chrono::milliseconds wait) { retry_wait = wait; }

}  // namespace jxhist
