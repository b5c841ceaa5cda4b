#include "connection/keldrin_socket.h"

#include <memory>
#include <utility>

#include "connection/diagnostics.h"
#include "connection/keldrin_socket_manager.h"
#include "connection/reply_waiter.h"
#include "jxsock/framing.h"
#include "platform/library_locks.h"
#include "values/boundary.h"

namespace jxhist {
namespace {

constexpr std::u16string_view kService = u"Keldrin";

}  // namespace

KeldrinSocket::KeldrinSocket(KeldrinSocketManager& manager, std::u16string_view server)
    : manager_(manager), server_(server) {}

HRESULT KeldrinSocket::Open(const ClientSocketFactory& new_client) {
  ComPtr<IZeltoClientSocket> client;
  const HRESULT result =
      new_client(0, server_, kService, jxsock::kDatabaseKind, this, client.Put());
  const ScopedLock lock(send_lock_);
  client_ = std::move(client);
  return result;
}

void KeldrinSocket::Die() noexcept {
  {
    const ScopedLock lock(pending_lock_);
    closed_ = true;
    FailPendingRequests(ZELTO_E_DISCONNECTED);
  }
  ComPtr<IZeltoClientSocket> client;
  {
    const ScopedLock lock(send_lock_);
    client = std::move(client_);
  }
  // Close waits for a callback that is under way, and that may need any of the locks.
  if (client) client->Close();
}

Reply KeldrinSocket::Request(MessageBuffer& request, ConnectionId connection) {
  return Send(request, connection).Wait();
}

PendingReply KeldrinSocket::Send(MessageBuffer& request, ConnectionId connection) {
  ReceiveThrottle::Ticket under_way = throttle_->CountRequest();
  auto waiter = std::make_unique<ReplyWaiter>(NewRequestId(), ReplyTo(RequestCodeOf(request)));
  SetRequestId(request, waiter->id());
  // If this throws, it does so before the waiter is entered.
  SendMessage(request, *waiter, connection);
  return {ComPtr<KeldrinSocket>(this), std::move(waiter), std::move(under_way)};
}

void KeldrinSocket::Post(MessageBuffer& request, ConnectionId connection) {
  // The send may wait for a server that reads no more until its own messages are taken.
  const ReceiveThrottle::Ticket under_way = throttle_->CountRequest();
  const ScopedLock lock(send_lock_);
  if (IsOn(connection)) client_->Send(&request, kNoTimeout);
}

void KeldrinSocket::Gather(bool gather) {
  const ScopedLock lock(send_lock_);
  if (client_) client_->Gather(gather);
}

bool KeldrinSocket::IsOn(ConnectionId connection) const {
  return connection != kNoConnection && connection == connection_;
}

// In a busy process the ids wrap around while a receiver keeps the one it has.
std::uint32_t KeldrinSocket::NewRequestId() const {
  std::uint32_t id = NewObjectId();
  while (IsReceiverRegistered(id)) id = NewObjectId();
  return id;
}

void KeldrinSocket::SendMessage(MessageBuffer& request, ReplyWaiter& waiter,
                                ConnectionId connection) {
  const ScopedLock sending(send_lock_);
  // The waiter is entered first, because the reply may come before Send returns.
  if (!AddPendingRequest(waiter, connection)) {
    waiter.Fail(ZELTO_E_DISCONNECTED);
    return;
  }
  const HRESULT result = client_->Send(&request, kNoTimeout);
  if (!Failed(result)) return;
  const ScopedLock lock(pending_lock_);
  if (result == E_OUTOFMEMORY) {
    // The connection may well be sound, and then no reconnection would revive a dead socket.
    if (RemovePendingRequest(waiter.id()) != nullptr) waiter.Fail(result);
  } else if (IsOn(connection)) {
    FailPendingRequests(result);
  }
}

bool KeldrinSocket::AddPendingRequest(ReplyWaiter& waiter, ConnectionId connection) {
  const ScopedLock lock(pending_lock_);
  return IsOn(connection) && pending_.emplace(waiter.id(), &waiter).second;
}

ReplyWaiter* KeldrinSocket::RemovePendingRequest(std::uint32_t id) {
  const ScopedLock lock(pending_lock_);
  const auto entry = pending_.extract(id);
  return entry ? entry.mapped() : nullptr;
}

void KeldrinSocket::FailPendingRequests(HRESULT result) {
  connection_ = kNoConnection;
  throttle_->SetConnected(false);
  for (const auto& [id, waiter] : pending_) waiter->Fail(result);
  pending_.clear();
}

void KeldrinSocket::RegisterReceiver(SocketReceiver& receiver) {
  const ScopedLock lock(receiver_lock_);
  receivers_.emplace(receiver.receiver_id(), &receiver);
}

void KeldrinSocket::UnregisterReceiver(const SocketReceiver& receiver) {
  const ScopedLock lock(receiver_lock_);
  receivers_.erase(receiver.receiver_id());
}

bool KeldrinSocket::IsReceiverRegistered(std::uint32_t id) const {
  const ScopedLock lock(receiver_lock_);
  return receivers_.contains(id);
}

void KeldrinSocket::Receive(MessageBuffer* message) {
  // A message too short for an id reads as zero, which nobody has.
  const auto id = ByteReader(message->Bytes()).Read<std::uint32_t>();
  if (ReplyWaiter* waiter = RemovePendingRequest(id)) {
    waiter->Complete(*message);
    return;
  }
  RouteToReceiver(id, *message);
  throttle_->WaitForRoom();
}

void KeldrinSocket::RouteToReceiver(std::uint32_t id, const MessageBuffer& message) {
  const ScopedLock lock(receiver_lock_);
  if (const auto entry = receivers_.find(id); entry != receivers_.end()) {
    IgnoreExceptions([&] { entry->second->ProcessMessage(message); });
  }
}

void KeldrinSocket::Status(SocketStatus status, std::uint32_t /*error_code*/,
                           std::uint32_t /*time*/) {
  if (status == SocketStatus::kConnected) OnConnected();
  if (status == SocketStatus::kLost) OnLost();
}

void KeldrinSocket::OnConnected() {
  {
    const ScopedLock lock(pending_lock_);
    if (closed_ || connection_ != kNoConnection) return;
    connection_ = ++last_connection_;
    throttle_->SetConnected(true);
  }
  ReportToReceivers(ConnectionState::kBack);
}

void KeldrinSocket::OnLost() {
  Count(DiagnosticCounter::kDS);
  {
    // The client socket reconnects only after this call. Waiting for a send that is under way keeps
    // its message off the next connection; with the connection gone, that send does not block.
    const ScopedLock sending(send_lock_);
    const ScopedLock lock(pending_lock_);
    FailPendingRequests(ZELTO_E_DISCONNECTED);
  }
  manager_.ForgetDataBases(server_);
  ReportToReceivers(ConnectionState::kLost);
}

void KeldrinSocket::ReportToReceivers(ConnectionState state) {
  const ScopedLock lock(receiver_lock_);
  // A call may unregister receivers, so the next one is looked up by id.
  for (auto entry = receivers_.begin(); entry != receivers_.end();) {
    const std::uint32_t id = entry->first;
    IgnoreExceptions([&] { entry->second->StatusReport(state); });
    entry = receivers_.upper_bound(id);
  }
}

}  // namespace jxhist
