#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "connection/reply.h"
#include "connection/reply_waiter.h"
#include "jxhist/com_ptr.h"

namespace jxhist {

class KeldrinSocket;

// A request that has been sent, and whose reply is waited for later, so that a caller can keep
// several in flight. It belongs to one thread. Dropping it without waiting gives up the reply,
// which the socket then ignores when it comes.
class PendingReply {
 public:
  // A request that could not be sent: Wait gives `failure` at once.
  explicit PendingReply(HRESULT failure);
  PendingReply(PendingReply&& other) noexcept;
  PendingReply& operator=(PendingReply&& other) noexcept;
  ~PendingReply();

  // Sleeps until the reply has come or the connection has ended, without a time-out, as
  // KeldrinSocket::Request does. Only the first call waits; later ones give E_UNEXPECTED.
  Reply Wait();

 private:
  friend class KeldrinSocket;

  PendingReply(ComPtr<KeldrinSocket> socket, std::unique_ptr<ReplyWaiter> waiter);

  void Abandon() noexcept;

  ComPtr<KeldrinSocket> socket_;
  std::unique_ptr<ReplyWaiter> waiter_;
  HRESULT failure_ = E_UNEXPECTED;
};

// As many requests that could not be sent, each failing with `failure`.
std::vector<PendingReply> FailedReplies(std::size_t count, HRESULT failure);

}  // namespace jxhist
