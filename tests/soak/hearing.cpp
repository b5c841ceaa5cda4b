#include "soak/hearing.h"

namespace jxhist::soak {
namespace {

std::atomic<std::uint64_t> moments = 0;

}  // namespace

std::uint64_t NextMoment() { return ++moments; }

void Hearing::Hear(ConnectEvent event, HRESULT result) {
  if (event == ConnectEvent::kDisconnected) {
    connected_since_ = 0;
    lost_at_ = NextMoment();
  } else if (event == ConnectEvent::kReconnected) {
    const std::uint64_t now = NextMoment();
    connected_since_ = now;
    returned_at_ = now;
  } else if (event == open_event_ && Succeeded(result)) {
    was_opened_ = true;
    connected_since_ = NextMoment();
  }
}

bool Hearing::HeardOfLossSince(std::uint64_t moment) const {
  const std::uint64_t since = connected_since_;
  return since == 0 || since > moment || lost_at_ > moment;
}

}  // namespace jxhist::soak
