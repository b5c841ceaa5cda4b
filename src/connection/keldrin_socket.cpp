#include "connection/keldrin_socket.h"

#include <exception>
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
  return SendMessage(request, connection).Wait();
}

PendingReply KeldrinSocket::SendMessage(MessageBuffer& request, ConnectionId connection) {
  return std::move(SendTogether({&request, 1}, connection).front());
}

std::vector<PendingReply> KeldrinSocket::SendTogether(std::span<MessageBuffer> requests,
                                                      ConnectionId connection) {
  std::vector<PendingReply> pending;
  std::vector<MessageBuffer*> messages;
  std::vector<std::unique_ptr<ReplyWaiter>> waiters;
  pending.reserve(requests.size());
  messages.reserve(requests.size());
  waiters.reserve(requests.size());
  for (MessageBuffer& request : requests) {
    waiters.push_back(std::make_unique<ReplyWaiter>(NewRequestId(), ReplyTo(RequestCodeOf(request)),
                                                    throttle_->CountRequest()));
    SetRequestId(request, waiters.back()->id());
    messages.push_back(&request);
  }
  // If this throws, it does so before any waiter is entered.
  SendMessages(messages, waiters, connection);
  for (std::unique_ptr<ReplyWaiter>& waiter : waiters) {
    pending.push_back(PendingReply(ComPtr<KeldrinSocket>(this), std::move(waiter)));
  }
  return pending;
}

void KeldrinSocket::Post(MessageBuffer& request, ConnectionId connection) {
  // The send may wait for a server that reads no more until its own messages are taken.
  const ReceiveThrottle::Ticket under_way = throttle_->CountRequest();
  const ScopedLock lock(send_lock_);
  if (IsOn(connection)) client_->Send(&request, kNoTimeout);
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

void KeldrinSocket::SendMessages(std::span<MessageBuffer* const> requests,
                                 std::span<const std::unique_ptr<ReplyWaiter>> waiters,
                                 ConnectionId connection) {
  const ScopedLock sending(send_lock_);
  // The waiters are entered first, because a reply may come before the send returns.
  if (!AddPendingRequests(waiters, connection)) {
    for (const std::unique_ptr<ReplyWaiter>& waiter : waiters) waiter->Fail(ZELTO_E_DISCONNECTED);
    return;
  }
  const HRESULT result = client_->SendTogether(requests, kNoTimeout);
  if (!Failed(result)) return;
  const ScopedLock lock(pending_lock_);
  if (result == E_OUTOFMEMORY) {
    // The connection may well be sound, and then no reconnection would revive a dead socket.
    for (const std::unique_ptr<ReplyWaiter>& waiter : waiters) {
      if (RemovePendingRequest(waiter->id()) != nullptr) waiter->Fail(result);
    }
  } else if (IsOn(connection)) {
    FailPendingRequests(result);
  }
}

bool KeldrinSocket::AddPendingRequests(std::span<const std::unique_ptr<ReplyWaiter>> waiters,
                                       ConnectionId connection) {
  const ScopedLock lock(pending_lock_);
  if (!IsOn(connection)) return false;
  std::size_t entered = 0;
  std::exception_ptr failure;
  try {
    while (entered < waiters.size() && AddPendingRequest(*waiters[entered])) ++entered;
  } catch (...) {
    failure = std::current_exception();
  }
  if (entered == waiters.size()) return true;
  for (std::size_t i = 0; i < entered; ++i) pending_.erase(waiters[i]->id());
  if (failure) std::rethrow_exception(failure);
  return false;
}

bool KeldrinSocket::AddPendingRequest(ReplyWaiter& waiter) {
  return pending_.emplace(waiter.id(), &waiter).second;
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
