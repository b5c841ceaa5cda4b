#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>

#include "jxsock/framing.h"

namespace jxhist::jxsock {

// One TCP connection that carries whole messages. It sends heartbeats by itself, however busy its
// owner is, and ends when the peer falls silent. One thread receives; any thread may do the rest.
class FrameStream {
 public:
  // Null if the peer cannot be reached within the silence limit, or once `stop` is requested.
  static std::unique_ptr<FrameStream> Connect(const Address& address,
                                              const std::stop_token& stop = {});

  virtual ~FrameStream() = default;

  // Waits for the next message. Nothing after Shutdown, or once the connection has ended and
  // all that came before the end has been handed out.
  std::optional<MessageBuffer> Receive() { return ReceiveAtMost(SIZE_MAX); }
  // The same, but a message that is announced as longer than `size` ends the connection at once.
  virtual std::optional<MessageBuffer> ReceiveAtMost(std::size_t size) = 0;

  // Whether the next message has come whole, so that Receive would not wait. For the receiving
  // thread.
  virtual bool HasMessage() const = 0;

  // Sends a message that is not empty, and never waits: what the network does not take at once is
  // kept and goes out in order. False once the connection has ended.
  bool Send(ByteSpan message) { return SendTogether({&message, 1}); }
  // The same for several messages, which leave in one write and wake the peer once.
  virtual bool SendTogether(std::span<const ByteSpan> messages) = 0;
  // While gathering, what is sent waits in memory for what is sent next, up to some kilobytes, so
  // that messages sent one after the other leave in one write and wake the peer once. The first
  // message sent without gathering takes them along, and so does Push; so does the end of the
  // connection. What waits longer than a few hundred milliseconds goes by itself.
  virtual void Gather(bool gather) = 0;
  virtual void Push() = 0;

  // The bytes that Send has accepted and the network has not yet taken, apart from those that wait
  // to be gathered with the next.
  virtual std::size_t Backlog() const = 0;
  // Waits until the backlog is at most `bytes`. False once the connection has ended.
  virtual bool WaitForBacklog(std::size_t bytes) = 0;
  // Waits, for `limit` at most, until all that Send has accepted has left this computer.
  virtual void Flush(std::chrono::milliseconds limit) = 0;

  // Ends the connection, and with it every wait. What the network has taken still arrives.
  virtual void Shutdown() = 0;
};

// A listening port.
class FrameListener {
 public:
  // Port 0 picks a free one. Throws std::system_error if the address cannot be had.
  static std::unique_ptr<FrameListener> Listen(const Address& address);

  virtual ~FrameListener() = default;

  virtual std::uint16_t port() const = 0;
  // Waits for the next connection. Null after Close, which any thread may call.
  virtual std::unique_ptr<FrameStream> Accept() = 0;
  virtual void Close() = 0;
};

}  // namespace jxhist::jxsock
