#pragma once

#include <atomic>
#include <cstdint>

#include "jxhist/connect_event.h"
#include "jxhist/implements.h"
#include "soak/crew.h"

namespace jxhist::soak {

// What the actors' receivers share: they note `kOpenEvent`, and lend their callbacks to the crew.
template <typename Interface, ConnectEvent kOpenEvent>
class Receiver : public Implements<Interface> {
 public:
  explicit Receiver(Actor& owner) : owner_(owner) { owner_.crew().OnReceiverCreated(); }
  ~Receiver() override { owner_.crew().OnReceiverDestroyed(); }

  bool is_open() const { return is_open_; }

  void OnNotify(ConnectEvent event, HRESULT result, std::uint32_t /*extra*/) override {
    if (event == kOpenEvent && Succeeded(result)) is_open_ = true;
    Meddle();
  }

  void OnValue(std::uint32_t /*value*/) override {}

 protected:
  void Meddle() { owner_.crew().Meddle(owner_); }

 private:
  Actor& owner_;
  std::atomic<bool> is_open_ = false;
};

}  // namespace jxhist::soak
