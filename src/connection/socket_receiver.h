#pragma once

#include <cstdint>

#include "platform/library_locks.h"
#include "values/message_buffer.h"

namespace jxhist {

enum class ConnectionState : std::uint32_t { kBack = 0, kLost = 1 };

// Hears of a KeldrinSocket's connection, and of the messages that the server sends to its id.
//
// Both calls come on the socket's receiving thread, which alone can complete a request. They never
// send, never wait for a lock that is held across a request, and never run application code.
class SocketReceiver {
 public:
  SocketReceiver(const SocketReceiver&) = delete;
  SocketReceiver& operator=(const SocketReceiver&) = delete;

  virtual void StatusReport(ConnectionState state) = 0;
  virtual void ProcessMessage(const MessageBuffer& message) = 0;

  std::uint32_t receiver_id() const { return receiver_id_; }

 protected:
  SocketReceiver() = default;
  ~SocketReceiver() = default;

 private:
  const std::uint32_t receiver_id_ = NewObjectId();
};

}  // namespace jxhist
