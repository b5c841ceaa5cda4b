#pragma once

#include <atomic>

#include "connection/socket_receiver.h"
#include "harness/message.h"

namespace jxhist::test {

// Shows how far a socket's receiving thread has read: the proxy injects markers, which it counts.
class SocketProbe final : public SocketReceiver {
 public:
  MessageBuffer Marker() const { return ServerMessage(receiver_id(), ReplyCode{}); }
  int markers_read() const { return markers_read_; }

  void StatusReport(ConnectionState /*state*/) override {}
  void ProcessMessage(const MessageBuffer& /*message*/) override { ++markers_read_; }

 private:
  std::atomic<int> markers_read_ = 0;
};

}  // namespace jxhist::test
