/*
 * Runs the library against a server in the same process, joined by a socket that is one queue and
 * one thread. Messages to the server and its replies share the queue. The thread hands the former
 * to the server, and passes the latter through the Site's Damage to the receiver. When the damage
 * cuts the connection, the thread reports the loss, empties the queue and starts a new server
 * connection on the same catalog. Sockets find the Site through a global pointer, so one has to
 * exist before the first socket is made and outlive the last.
 */
#include "fuzz/support/site.h"

#include <deque>
#include <optional>
#include <span>
#include <thread>
#include <utility>

#include "connection/stages/retry_wait.h"
#include "fuzz/support/memory_connection.h"
#include "harness/settings.h"
#include "jxhist/jxhist.h"
#include "jxsock/client_socket.h"
#include "server/server.h"

namespace jxhist::fuzz {
namespace {

Site* current_site = nullptr;

// Its thread plays both the server's thread of the connection and the receiving thread.
class MemorySocket final : public Implements<IZeltoClientSocket> {
 public:
  MemorySocket(jxsock::Hello hello, IZeltoSocketReceiver* receiver)
      : hello_(std::move(hello)), receiver_(receiver) {}

  HRESULT Send(MessageBuffer* message, std::uint32_t /*timeout_ms*/) override {
    Push({.to_server = true, .message = *message});
    return S_OK;
  }

  HRESULT SendTogether(std::span<MessageBuffer* const> messages,
                       std::uint32_t timeout_ms) override {
    for (MessageBuffer* message : messages) {
      if (const HRESULT result = Send(message, timeout_ms); Failed(result)) return result;
    }
    return S_OK;
  }

  // Gives up the lock before the join, since Pop needs it to see `closed_`. The receiver's
  // callbacks run on that thread, so they must not call this: a thread cannot join itself.
  void Close() override {
    {
      const ScopedLock lock(lock_);
      closed_ = true;
      changed_.NotifyAll();
    }
    thread_.join();
    receiver_.Reset();
  }

 private:
  struct Parcel {
    bool to_server;
    MessageBuffer message;
  };

  void Push(Parcel parcel) {
    const ScopedLock lock(lock_);
    parcels_.push_back(std::move(parcel));
    changed_.NotifyAll();
  }

  // Nothing once the socket is closed.
  std::optional<Parcel> Pop() {
    const ScopedLock lock(lock_);
    while (parcels_.empty() && !closed_) changed_.Wait(lock_);
    // Closing wins over waiting parcels: with two still queued, neither is delivered.
    if (closed_) return std::nullopt;
    Parcel parcel = std::move(parcels_.front());
    parcels_.pop_front();
    return parcel;
  }

  void Run() {
    while (ServeUntilCut()) {
      receiver_->Status(SocketStatus::kLost, 0, 0);
      // Drops what is still queued in either direction, so that nothing meant for the lost
      // connection reaches the next server.
      const ScopedLock lock(lock_);
      parcels_.clear();
    }
  }

  // False if the socket was closed instead.
  bool ServeUntilCut() {
    MemoryConnection server(site_.catalog(), hello_, [this](ByteSpan message) {
      Push({.to_server = false, .message = MessageBuffer(message)});
    });
    receiver_->Status(SocketStatus::kConnected, 0, 0);
    const std::size_t id_size = hello_.kind == jxsock::kDatabaseKind ? sizeof(std::uint32_t) : 0;
    while (const std::optional<Parcel> parcel = Pop()) {
      if (parcel->to_server) {
        // A reply pushed during this call goes behind what the client has already sent: with A and
        // B queued, B is handled before the reply to A is delivered.
        server.Handle(parcel->message.Bytes());
        continue;
      }
      Damage::Outcome outcome = site_.damage().Apply(parcel->message.Bytes(), id_size);
      for (MessageBuffer& message : outcome.messages) receiver_->Receive(&message);
      if (outcome.cuts_connection) return true;
    }
    return false;
  }

  Site& site_ = Site::Current();
  const jxsock::Hello hello_;
  ComPtr<IZeltoSocketReceiver> receiver_;

  CriticalSection lock_;
  Condition changed_;
  std::deque<Parcel> parcels_ GUARDED_BY(lock_);
  bool closed_ GUARDED_BY(lock_) = false;

  // Stays the last member, because Run starts at once and uses the ones above.
  std::thread thread_{[this] { Run(); }};
};

}  // namespace

Site::Site(const std::filesystem::path& data_dir, ByteSpan edits)
    : catalog_(data_dir, keldrin::ServerOptions().keep_unused), damage_(edits) {
  current_site = this;
  test::WriteSettings({{"LogPeriod", 1}});
  SetConnectRetryWait(std::chrono::milliseconds(1));
  ZeltoTraceStartup();
}

Site::~Site() {
  ZeltoTraceCleanup();
  current_site = nullptr;
}

Site& Site::Current() { return *current_site; }

}  // namespace jxhist::fuzz

// The linker finds this one first, and then has no use for the library's.
jxhist::HRESULT jxhist::NewZeltoClientSocket(std::uint32_t /*reserved*/,
                                             std::u16string_view computer,
                                             std::u16string_view service, std::u16string_view kind,
                                             IZeltoSocketReceiver* receiver,
                                             IZeltoClientSocket** socket) {
  // Owns copies of the names, as the socket's thread still reads them after this call. That thread
  // starts in the constructor, so the receiver can hear kConnected before `*socket` is set.
  jxsock::Hello hello{.kind = std::u16string(kind),
                      .service = std::u16string(service),
                      .computer = std::u16string(computer)};
  *socket = MakeCom<fuzz::MemorySocket>(std::move(hello), receiver).Detach();
  return S_OK;
}
