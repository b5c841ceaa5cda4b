#pragma once

#include <jxhist/jxhist.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "site.h"

namespace demo {

// What the demo's receivers share: they hear how their object's connection is getting on, and let
// the main thread wait for `kOpenEvent`.
template <typename Interface, jxhist::ConnectEvent kOpenEvent>
class Receiver : public jxhist::Implements<Interface> {
 public:
  void OnNotify(jxhist::ConnectEvent event, jxhist::HRESULT result,
                std::uint32_t /*extra*/) override {
    const std::lock_guard lock(mutex_);
    if (jxhist::Failed(result)) last_failure_ = result;
    if (event == kOpenEvent && jxhist::Succeeded(result)) open_ = true;
    changed_.notify_all();
  }

  void OnValue(std::uint32_t /*value*/) override {}

  jxhist::HRESULT WaitUntilOpen() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(kTimeoutMs), [this] { return open_; });
    return open_ ? jxhist::S_OK : last_failure_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  jxhist::HRESULT last_failure_ = jxhist::ZELTO_E_TIMEOUT;
};

}  // namespace demo
