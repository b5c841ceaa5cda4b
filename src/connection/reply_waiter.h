#pragma once

#include <cstdint>
#include <utility>

#include "connection/receive_throttle.h"
#include "connection/reply.h"
#include "platform/event.h"

namespace jxhist {

// Where a caller sleeps until its request has ended. Either Complete or Fail is called, once;
// neither needs memory, and the caller may destroy the waiter as soon as it wakes.
//
// The request counts as under way until then, and no longer: a reply that has come and is not
// yet taken needs nothing more of the receiving thread.
class ReplyWaiter {
 public:
  ReplyWaiter(std::uint32_t id, ReplyCode code, ReceiveThrottle::Ticket under_way)
      : id_(id), code_(code), under_way_(std::move(under_way)) {}

  std::uint32_t id() const { return id_; }

  void Complete(const MessageBuffer& message) noexcept { End(Reply(message, id_, code_)); }
  void Fail(HRESULT result) noexcept { End(Reply(result)); }

  Reply Wait() {
    ended_.Wait();
    return std::move(reply_);
  }

 private:
  void End(Reply reply) {
    reply_ = std::move(reply);
    under_way_.reset();
    ended_.Set();
  }

  const std::uint32_t id_;
  const ReplyCode code_;
  ReceiveThrottle::Ticket under_way_;
  Reply reply_{E_UNEXPECTED};
  Event ended_;
};

}  // namespace jxhist
