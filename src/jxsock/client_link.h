#pragma once

#include <memory>
#include <span>
#include <stop_token>
#include <vector>

#include "jxhist/com_ptr.h"
#include "jxsock/client_socket.h"
#include "jxsock/frame_stream.h"
#include "platform/critical_section.h"

namespace jxhist::jxsock {

// What a client socket shares with its receiving thread.
// That thread outlives the socket if a callback releases it.
class ClientLink {
 public:
  ClientLink(Address address, MessageBuffer hello, IZeltoSocketReceiver* receiver);

  // The receiving thread: connects, delivers and connects again, until Close.
  void Run();

  // False if the connection is lost. `may_wait` lets a large backlog hold the caller back. The
  // messages leave together (see FrameStream::SendTogether).
  bool Send(std::span<const MessageBuffer* const> messages, bool may_wait);
  void Close();

 private:
  // Makes one connection and serves it to its end. Returns whether the server accepted it.
  bool Serve();
  bool Greet(FrameStream& stream) const;
  void KeepForFirstConnection(std::span<const MessageBuffer* const> messages) REQUIRES(lock_);
  void Publish(const std::shared_ptr<FrameStream>& stream);
  // Returns whether this is a loss that the receiver has yet to hear of.
  bool Withdraw();
  void Report(SocketStatus status);
  template <typename F>
  void CallReceiver(F call);

  const Address address_;
  const MessageBuffer hello_;
  const Timing timing_ = CurrentTiming();
  std::stop_source stop_;

  // Held during a callback, which is how Close waits for one.
  CriticalSection receiver_lock_;
  ComPtr<IZeltoSocketReceiver> receiver_ GUARDED_BY(receiver_lock_);

  CriticalSection lock_;
  std::shared_ptr<FrameStream> stream_ GUARDED_BY(lock_);
  bool first_attempt_ GUARDED_BY(lock_) = true;
  std::vector<MessageBuffer> early_messages_ GUARDED_BY(lock_);
};

}  // namespace jxhist::jxsock
