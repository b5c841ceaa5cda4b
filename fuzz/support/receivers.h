#pragma once

#include <atomic>
#include <cstdint>

#include "jxhist/jxhist.h"

namespace jxhist::fuzz {

// A receiver that notes when it is told `kConnected`.
template <typename Interface, ConnectEvent kConnected>
class Receiver : public Implements<Interface> {
 public:
  void OnNotify(ConnectEvent event, HRESULT result, std::uint32_t /*extra*/) override {
    if (event == kConnected && Succeeded(result)) connected_ = true;
  }
  void OnValue(std::uint32_t /*value*/) override {}

  bool connected() const { return connected_; }

 private:
  std::atomic<bool> connected_ = false;
};

}  // namespace jxhist::fuzz
