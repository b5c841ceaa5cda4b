#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "jxsock/tcp_socket.h"

namespace jxhist::jxsock {

// The sending half of a stream: writes frames without waiting, and keeps what the network does not
// take. After a failure or an exception a frame may be half written, so the connection must end.
class FrameWriter {
 public:
  explicit FrameWriter(const TcpSocket& socket) : socket_(socket) {}

  // An empty message makes a heartbeat. With `more`, a small frame is held back in memory and
  // written with the next frame that comes without it, or by Push: frames written together leave
  // in one system call and wake the peer once.
  bool Write(ByteSpan message, bool more = false);
  // Writes what is held back.
  bool Push();
  // Writes as much of the backlog as the network takes.
  bool WriteBacklog();

  // The bytes written that the network has not taken; those held back are not among them.
  std::size_t backlog() const { return backlog_; }
  bool holding() const { return !held_.empty(); }

 private:
  bool Hold(std::span<const ByteSpan> frame);
  // Writes `held_` and then the pieces in one system call, keeps what the network does not take,
  // and holds nothing afterwards.
  bool WriteHeldAnd(std::span<const ByteSpan> pieces);
  void Keep(ByteSpan bytes);

  const TcpSocket& socket_;
  std::vector<std::uint8_t> held_;  // whole frames, and never while there is a backlog
  std::deque<MessageBuffer> chunks_;
  std::size_t written_ = 0;  // of the first chunk
  std::size_t backlog_ = 0;
};

}  // namespace jxhist::jxsock
