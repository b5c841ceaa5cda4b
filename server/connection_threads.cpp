#include "server/connection_threads.h"

#include <algorithm>
#include <iterator>

#include "values/boundary.h"

namespace keldrin {

using jxhist::ScopedLock;
using jxhist::jxsock::FrameStream;

ConnectionThreads::~ConnectionThreads() {
  std::jthread last;  // is joined after the lock is left
  const ScopedLock lock(lock_);
  for (const Worker& worker : workers_) worker.stream->Shutdown();
  while (!workers_.empty()) worker_ended_.Wait(lock_);
  last = std::move(last_ended_);
}

void ConnectionThreads::Start(std::unique_ptr<FrameStream> stream) {
  // The worker joins the others only once it has its thread, which may fail to start.
  Workers started(1);
  started.front().stream = std::move(stream);
  const ScopedLock lock(lock_);
  started.front().thread = std::jthread([this, worker = started.begin()] { Run(worker); });
  workers_.splice(workers_.end(), started);
}

bool ConnectionThreads::Identify(const FrameStream& stream,
                                 const jxhist::jxsock::SocketIdentity& identity) {
  const ScopedLock lock(lock_);
  const auto self = std::ranges::find(workers_, &stream, [](auto& w) { return w.stream.get(); });
  while (true) {
    const auto other = std::ranges::find(workers_, std::optional(identity), &Worker::identity);
    if (other == workers_.end()) break;
    // The workers are in the order of their arrival. A hello that comes late is the stale one.
    if (std::distance(workers_.begin(), other) > std::distance(workers_.begin(), self)) {
      return false;
    }
    other->stream->Shutdown();
    worker_ended_.Wait(lock_);
  }
  self->identity = identity;
  return true;
}

void ConnectionThreads::Run(Workers::iterator worker) {
  jxhist::IgnoreExceptions([&] { serve_(*worker->stream); });
  worker->stream->Shutdown();

  // These two go after the lock is left.
  std::jthread previous;
  std::unique_ptr<FrameStream> stream;
  const ScopedLock lock(lock_);
  previous = std::exchange(last_ended_, std::move(worker->thread));
  stream = std::move(worker->stream);
  workers_.erase(worker);
  worker_ended_.NotifyAll();
}

}  // namespace keldrin
