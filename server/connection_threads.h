#pragma once

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "jxsock/frame_stream.h"
#include "jxsock/framing.h"
#include "platform/critical_section.h"

namespace keldrin {

// Runs one thread for each connection, and frees both as soon as the connection is over.
class ConnectionThreads {
 public:
  using Serve = std::function<void(jxhist::jxsock::FrameStream&)>;

  explicit ConnectionThreads(Serve serve) : serve_(std::move(serve)) {}
  // Ends every connection, and waits for its thread.
  ~ConnectionThreads();

  void Start(std::unique_ptr<jxhist::jxsock::FrameStream> stream);

  // Gives the identity to `stream`. Earlier connections that have it are ended and waited for, so
  // a client that has reconnected finds none of its requests still running, and its traces free.
  // False if a later connection has it.
  bool Identify(const jxhist::jxsock::FrameStream& stream,
                const jxhist::jxsock::SocketIdentity& identity);

 private:
  struct Worker {
    std::unique_ptr<jxhist::jxsock::FrameStream> stream;
    std::optional<jxhist::jxsock::SocketIdentity> identity;
    std::jthread thread;
  };
  using Workers = std::list<Worker>;

  void Run(Workers::iterator worker);

  const Serve serve_;
  jxhist::CriticalSection lock_;
  jxhist::Condition worker_ended_;
  Workers workers_ GUARDED_BY(lock_);
  // A thread cannot join itself, so each one that ends joins the one that ended before it.
  std::jthread last_ended_ GUARDED_BY(lock_);
};

}  // namespace keldrin
