#include "soak/hearing.h"

#include <string>

namespace jxhist::soak {
namespace {

std::atomic<std::uint64_t> moments = 0;

}  // namespace

std::uint64_t NextMoment() { return ++moments; }

std::string Hearing::History() const {
  return "the last event " + std::to_string(static_cast<int>(last_event_.load())) +
         ", connected since " + std::to_string(connected_since_) + ", lost at " +
         std::to_string(lost_at_) + ", back at " + std::to_string(returned_at_);
}

// A step on the way to the connection, heard by an object that was connected, says that the
// connection was lost before its master had started: it connects again from that step.
void Hearing::Hear(ConnectEvent event, HRESULT result) {
  last_event_ = event;
  if (event == ConnectEvent::kReconnected) {
    returned_at_ = NextMoment();
    // An object that waits to be attached may hear of its master's return.
    if (was_opened_) BecomeConnected();
  } else if (event == open_event_ && Succeeded(result)) {
    was_opened_ = true;
    BecomeConnected();
  } else if (event == ConnectEvent::kDisconnected || connected_since_ != 0) {
    connected_since_ = 0;
    lost_at_ = NextMoment();
  }
}

// Word that it works, while it works, leaves the moment at which it began to.
void Hearing::BecomeConnected() {
  std::uint64_t unconnected = 0;
  connected_since_.compare_exchange_strong(unconnected, NextMoment());
}

bool Hearing::HeardOfLossSince(std::uint64_t moment) const {
  const std::uint64_t since = connected_since_;
  return since == 0 || since > moment || lost_at_ > moment;
}

}  // namespace jxhist::soak
