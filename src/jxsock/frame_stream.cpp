#include "jxsock/frame_stream.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

#include "jxsock/frame_reader.h"
#include "jxsock/frame_writer.h"
#include "jxsock/tcp_socket.h"
#include "platform/critical_section.h"
#include "platform/event.h"
#include "values/boundary.h"

namespace jxhist::jxsock {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// How often the keeper looks for signs of life within one silence limit.
constexpr int kLooksPerSilence = 40;
// With this much waiting to be read, the peer may be quiet only because it has no room to send.
constexpr std::size_t kCrowdedInput = 4096;
constexpr milliseconds kFlushStep{1};
constexpr milliseconds kAcceptRetry{20};

// Messages are written and read on the owner's threads. A keeper thread does what must happen
// however busy those are: the backlog, the heartbeats and the watch for silence.
class TcpFrameStream final : public FrameStream {
 public:
  explicit TcpFrameStream(TcpSocket socket) : socket_(std::move(socket)) {}
  ~TcpFrameStream() override { End(); }

  std::optional<MessageBuffer> ReceiveAtMost(std::size_t size) override {
    std::optional<MessageBuffer> message;
    if (!shut_down_) IgnoreExceptions([&] { message = reader_.Next(size); });
    if (!message) Shutdown();
    return message;
  }

  bool HasMessage() const override { return !shut_down_ && reader_.HasFrame(); }

  bool SendTogether(std::span<const ByteSpan> messages) override {
    const ScopedLock lock(lock_);
    if (ended_) return false;
    const bool had_backlog = writer_.backlog() > 0;
    bool accepted = true;
    for (std::size_t i = 0; accepted && i < messages.size(); ++i) {
      accepted = Write(messages[i], gathering_ || i + 1 < messages.size());
    }
    if (!accepted) End();
    last_sent_ = steady_clock::now();
    if (!had_backlog && writer_.backlog() > 0) wake_keeper_.Set();
    return accepted;
  }

  void Gather(bool gather) override {
    const ScopedLock lock(lock_);
    gathering_ = gather;
  }

  void Push() override {
    const ScopedLock lock(lock_);
    PushHeld();
  }

  std::size_t Backlog() const override {
    const ScopedLock lock(lock_);
    return writer_.backlog();
  }

  bool WaitForBacklog(std::size_t bytes) override {
    const ScopedLock lock(lock_);
    ++backlog_waiters_;
    while (!ended_ && writer_.backlog() > bytes) progress_.Wait(lock_);
    --backlog_waiters_;
    return !ended_;
  }

  void Flush(milliseconds limit) override {
    Push();
    // The system does not announce that its queue has run empty.
    const auto deadline = steady_clock::now() + limit;
    while (!ended_ && (Backlog() > 0 || socket_.Unsent() > 0) && steady_clock::now() < deadline) {
      std::this_thread::sleep_for(kFlushStep);
    }
  }

  void Shutdown() override {
    shut_down_ = true;
    End();
  }

 private:
  // What has arrived can still be received: a peer's last messages outlive a failed send to it.
  void End() {
    const ScopedLock lock(lock_);
    if (ended_.exchange(true)) return;
    PushWriter();
    socket_.Shutdown();
    progress_.NotifyAll();
    wake_keeper_.Set();
  }

  bool Write(ByteSpan message, bool more) REQUIRES(lock_) {
    try {
      return writer_.Write(message, more);
    } catch (...) {
      return false;
    }
  }

  bool PushWriter() REQUIRES(lock_) {
    try {
      return writer_.Push();
    } catch (...) {
      return false;
    }
  }

  void PushHeld() REQUIRES(lock_) {
    if (!PushWriter()) End();
    if (writer_.backlog() > 0) wake_keeper_.Set();
  }

  void Keep() {
    const milliseconds look = std::max(timing_.silence / kLooksPerSilence, milliseconds(1));
    while (!ended_ && !PeerIsSilent() && WriteBacklog()) {
      PushIfStale();
      const milliseconds pause = std::min(look, SendHeartbeatIfDue());
      if (Backlog() > 0) {
        socket_.WaitUntilWritable(pause);
      } else {
        wake_keeper_.WaitFor(pause);
      }
    }
    End();
  }

  bool WriteBacklog() {
    const ScopedLock lock(lock_);
    progress_.NotifyAll();
    const std::size_t before = writer_.backlog();
    const bool alive = writer_.WriteBacklog();
    stalled_ = backlog_waiters_ > 0 && writer_.backlog() == before;
    return alive;
  }

  // What has been held since the keeper's last look goes now, whoever meant to send more.
  void PushIfStale() {
    const ScopedLock lock(lock_);
    if (std::exchange(held_at_last_look_, writer_.holding()) && writer_.holding()) PushHeld();
  }

  // Returns the time until the next one is due.
  milliseconds SendHeartbeatIfDue() {
    const ScopedLock lock(lock_);
    const auto left = last_sent_ + timing_.heartbeat - steady_clock::now();
    if (left > left.zero()) return std::chrono::ceil<milliseconds>(left);
    if (writer_.backlog() == 0) Send({});
    return timing_.heartbeat;
  }

  // Bytes count when they arrive, read or not, so a busy owner does not make the peer look silent.
  // Crowded input is no excuse for a peer that the owner is waiting for: nobody may ever read it.
  bool PeerIsSilent() {
    const auto now = steady_clock::now();
    const std::size_t unread = socket_.Unread();
    const std::uint64_t arrived = reader_.total() + unread;
    const bool excused = unread >= kCrowdedInput && !stalled_;
    if (std::exchange(arrived_, arrived) != arrived || excused) last_heard_ = now;
    return now - last_heard_ >= timing_.silence;
  }

  const Timing timing_ = CurrentTiming();
  const TcpSocket socket_;
  FrameReader reader_{socket_};
  std::atomic<bool> shut_down_ = false;
  std::atomic<bool> ended_ = false;

  mutable CriticalSection lock_;
  Condition progress_;
  int backlog_waiters_ GUARDED_BY(lock_) = 0;
  FrameWriter writer_ GUARDED_BY(lock_){socket_};
  steady_clock::time_point last_sent_ GUARDED_BY(lock_) = steady_clock::now();
  bool gathering_ GUARDED_BY(lock_) = false;
  bool held_at_last_look_ GUARDED_BY(lock_) = false;

  // Only the keeper uses these.
  bool stalled_ = false;  // Somebody waits for the backlog, and the peer is taking none of it.
  std::uint64_t arrived_ = 0;
  steady_clock::time_point last_heard_ = steady_clock::now();

  Event wake_keeper_;
  std::jthread keeper_{[this] { Keep(); }};
};

// Null if there is no socket, or no memory or thread for its stream.
template <typename F>
std::unique_ptr<FrameStream> MakeStream(F open_socket) {
  std::unique_ptr<FrameStream> stream;
  IgnoreExceptions([&] {
    if (auto socket = open_socket()) stream = std::make_unique<TcpFrameStream>(std::move(*socket));
  });
  return stream;
}

class TcpFrameListener final : public FrameListener {
 public:
  explicit TcpFrameListener(Address address)
      : address_(std::move(address)), socket_(TcpSocket::Listen(address_)) {}

  std::uint16_t port() const override { return address_.port; }

  std::unique_ptr<FrameStream> Accept() override {
    // Failures pass: a client gave up early, or the process is short of descriptors for a while.
    do {
      if (auto stream = MakeStream([this] { return socket_.Accept(); })) return stream;
    } while (!closed_.WaitFor(kAcceptRetry));
    return nullptr;
  }

  void Close() override {
    socket_.Shutdown();
    closed_.Set();
  }

 private:
  Address address_;
  const TcpSocket socket_;
  Event closed_{Event::Mode::kManualReset};
};

}  // namespace

std::unique_ptr<FrameStream> FrameStream::Connect(const Address& address,
                                                  const std::stop_token& stop) {
  return MakeStream([&] { return TcpSocket::Connect(address, CurrentTiming().silence, stop); });
}

std::unique_ptr<FrameListener> FrameListener::Listen(const Address& address) {
  return std::make_unique<TcpFrameListener>(address);
}

}  // namespace jxhist::jxsock
