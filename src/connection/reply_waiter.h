#pragma once

#include <cstdint>
#include <utility>

#include "connection/reply.h"
#include "platform/event.h"

namespace jxhist {

// Where a caller sleeps until its request has ended. Either Complete or Fail is called, once;
// neither needs memory, and the caller may destroy the waiter as soon as it wakes.
class ReplyWaiter {
 public:
  ReplyWaiter(std::uint32_t id, ReplyCode code) : id_(id), code_(code) {}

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
    ended_.Set();
  }

  const std::uint32_t id_;
  const ReplyCode code_;
  Reply reply_{E_UNEXPECTED};
  Event ended_;
};

}  // namespace jxhist
