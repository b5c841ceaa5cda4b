#pragma once

#include <cstddef>
#include <optional>

#include "jxsock/frame_stream.h"
#include "jxsock/framing.h"
#include "server/attachments.h"
#include "values/message_buffer.h"

namespace keldrin {

// A client that has said hello. Its requests are handled one by one, on a thread of its own.
class Connection {
 public:
  Connection(jxhist::jxsock::FrameStream& stream, jxhist::jxsock::Hello hello);

  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const jxhist::jxsock::Hello& hello() const { return hello_; }

  // Never waits, and any thread may call it, also under a DatabaseLock. A client that falls too far
  // behind loses its connection, and catches up when it reconnects.
  void Send(const jxhist::MessageBuffer& message);
  // Waits until at most `bytes` are still to be sent. False once the connection has ended.
  bool WaitForBacklog(std::size_t bytes) { return stream_.WaitForBacklog(bytes); }
  void End() { stream_.Shutdown(); }

  // The rest is for the connection's own thread.

  // Waits until the client has taken most of what was sent. False once the connection has ended.
  bool WaitForRoom();
  // The next request. Nothing once the connection has ended. The replies to requests that came
  // together are gathered, and leave at the latest when this waits for the next.
  std::optional<jxhist::MessageBuffer> Receive();

  // The connection's one T. It is destroyed when the connection ends, and must then withdraw every
  // pointer to the connection that it gave to other threads.
  template <typename T>
  T& state() {
    return state_.Get<T>();
  }

 private:
  jxhist::jxsock::FrameStream& stream_;
  const jxhist::jxsock::Hello hello_;
  Attachments state_;  // last, so that it goes while Send still works
};

}  // namespace keldrin
