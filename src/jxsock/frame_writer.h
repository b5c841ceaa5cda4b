#pragma once

#include <cstddef>
#include <deque>

#include "jxsock/tcp_socket.h"

namespace jxhist::jxsock {

// The sending half of a stream: writes frames without waiting, and keeps what the network does not
// take. After a failure or an exception a frame may be half written, so the connection must end.
class FrameWriter {
 public:
  explicit FrameWriter(const TcpSocket& socket) : socket_(socket) {}

  // An empty message makes a heartbeat. With `more`, the system may keep the frame back for the
  // next one, as TcpSocket::Write does.
  bool Write(ByteSpan message, bool more = false);
  // Writes as much of the backlog as the network takes.
  bool WriteBacklog();

  std::size_t backlog() const { return backlog_; }

 private:
  void Keep(ByteSpan bytes);

  const TcpSocket& socket_;
  std::deque<MessageBuffer> chunks_;
  std::size_t written_ = 0;  // of the first chunk
  std::size_t backlog_ = 0;
};

}  // namespace jxhist::jxsock
