#pragma once

#include <cstdint>

#include "jxhist/connect_event.h"
#include "jxhist/implements.h"
#include "soak/crew.h"
#include "soak/hearing.h"
#include "soak/route.h"

namespace jxhist::soak {

// What the actors' receivers share: they hear what the library says of the connection, with
// `kOpenEvent` for its opening, and lend their callbacks to the crew.
template <typename Interface, ConnectEvent kOpenEvent>
class Receiver : public Implements<Interface> {
 public:
  Receiver(Actor& owner, const Route& route)
      : owner_(owner), route_(route), hearing_(owner.name(), kOpenEvent) {
    owner_.crew().OnReceiverCreated();
    route_.Enlist(hearing_);
  }
  ~Receiver() override {
    route_.Dismiss(hearing_);
    owner_.crew().OnReceiverDestroyed();
  }

  Hearing& hearing() { return hearing_; }
  bool is_open() const { return hearing_.was_opened(); }

  void OnNotify(ConnectEvent event, HRESULT result, std::uint32_t /*extra*/) override {
    hearing_.Hear(event, result);
    Meddle();
  }

  void OnValue(std::uint32_t /*value*/) override {}

 protected:
  void Meddle() { owner_.crew().Meddle(owner_); }

 private:
  Actor& owner_;
  const Route& route_;
  Hearing hearing_;
};

}  // namespace jxhist::soak
