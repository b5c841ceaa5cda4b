/*
 * Carries a sent request's waiter, or the error that kept it from being sent, until the caller
 * takes the reply. Wait and Abandon both end the waiter's life, and only once the receiving thread
 * is done with it. A move hands over either form and leaves E_UNEXPECTED behind.
 */
#include "connection/pending_reply.h"

#include <utility>

#include "connection/keldrin_socket.h"

namespace jxhist {

PendingReply::PendingReply(ComPtr<KeldrinSocket> socket, std::unique_ptr<ReplyWaiter> waiter)
    : socket_(std::move(socket)), waiter_(std::move(waiter)) {}

PendingReply::PendingReply(HRESULT failure) : failure_(failure) {}

PendingReply::PendingReply(PendingReply&& other) noexcept
    : socket_(std::move(other.socket_)),
      waiter_(std::move(other.waiter_)),
      failure_(std::exchange(other.failure_, E_UNEXPECTED)) {}

PendingReply::~PendingReply() { Abandon(); }

PendingReply& PendingReply::operator=(PendingReply&& other) noexcept {
  if (this == &other) return *this;
  // Overwriting waiter_ without this would destroy a waiter that the socket may still complete.
  Abandon();
  socket_ = std::move(other.socket_);
  waiter_ = std::move(other.waiter_);
  failure_ = std::exchange(other.failure_, E_UNEXPECTED);
  return *this;
}

Reply PendingReply::Wait() {
  // The exchange gives the failure to send once; a later call, like one after a reply was taken,
  // gets E_UNEXPECTED.
  if (!waiter_) return Reply(std::exchange(failure_, E_UNEXPECTED));
  Reply reply = waiter_->Wait();
  waiter_.reset();
  return reply;
}

void PendingReply::Abandon() noexcept {
  if (!waiter_) return;
  // A waiter that is no longer in the table is being woken, and must outlive that.
  if (!socket_->WithdrawRequest(waiter_->id())) waiter_->Wait();
  waiter_.reset();
}

std::vector<PendingReply> FailedReplies(std::size_t count, HRESULT failure) {
  std::vector<PendingReply> failed;
  failed.reserve(count);
  for (std::size_t i = 0; i < count; ++i) failed.emplace_back(failure);
  return failed;
}

}  // namespace jxhist
