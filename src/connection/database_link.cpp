/*
 * Ties one owner to a socket and a database that the socket manager shares among users by counting
 * them. Connect takes a use of the socket, OpenDataBase then takes a use of the database on the
 * present connection, and Close gives them back in the reverse order. Requests copy the socket
 * pointer under state_lock_ and send after letting it go, so a slow reply holds up neither
 * handle() nor connection().
 */
#include "connection/database_link.h"

#include <utility>

#include "connection/keldrin_socket_manager.h"
#include "values/boundary.h"

namespace jxhist {

DatabaseLink::DatabaseLink(KeldrinSocketManager& sockets, std::u16string server,
                           std::u16string database)
    : sockets_(sockets), server_(std::move(server)), database_(std::move(database)) {}

HRESULT DatabaseLink::Connect(SocketReceiver* receiver) {
  const ScopedLock opening(open_lock_);
  if (Socket()) return S_OK;
  receiver_ = receiver;
  const HRESULT result = NoThrow([&] {
    ComPtr<KeldrinSocket> socket;
    if (const HRESULT got = sockets_.GetSocket(server_, socket); Failed(got)) return got;
    {
      const ScopedLock lock(state_lock_);
      socket_ = socket;
    }
    if (receiver != nullptr) socket->RegisterReceiver(*receiver);
    return S_OK;
  });
  // If registering the receiver throws, socket_ is already set and Close returns that use to the
  // manager. Close takes open_lock_ again here, so the lock must let its holder re-enter.
  if (Failed(result)) Close();
  return result;
}

HRESULT DatabaseLink::OpenDataBase(bool read_only) {
  const ScopedLock opening(open_lock_);
  if (IsOpen()) return S_OK;
  const ComPtr<KeldrinSocket> socket = Socket();
  if (!socket) return ZELTO_E_DISCONNECTED;

  DataBaseUse use;
  const HRESULT result =
      NoThrow([&] { return sockets_.OpenDataBase(database_, *socket, use, read_only); });
  // The new use goes in before the old one is given back. If opening 3 was lost with its
  // connection and the database is now opening 4, the release for 3 matches no entry and leaves
  // the new count alone. A first open gives back opening 0, which no entry has.
  if (!Failed(result)) sockets_.ReleaseDataBase(database_, *socket, ExchangeUse(use));
  return result;
}

DataBaseHandle DatabaseLink::handle() const {
  const ScopedLock lock(state_lock_);
  return use_.handle;
}

ConnectionId DatabaseLink::connection() const {
  const ScopedLock lock(state_lock_);
  return socket_ ? socket_->connection() : kNoConnection;
}

bool DatabaseLink::IsOpen() const {
  const ScopedLock lock(state_lock_);
  // Without the first test, a link that never opened anything would count as open while
  // disconnected, since both sides would be kNoConnection.
  return use_.handle.connection != kNoConnection && use_.handle.connection == connection();
}

Reply DatabaseLink::Request(MessageBuffer& request, ConnectionId connection) {
  const ComPtr<KeldrinSocket> socket = Socket();
  return socket ? socket->Request(request, connection) : Reply(ZELTO_E_DISCONNECTED);
}

std::vector<PendingReply> DatabaseLink::SendTogether(std::span<MessageBuffer> requests,
                                                     ConnectionId connection) {
  const ComPtr<KeldrinSocket> socket = Socket();
  return socket ? socket->SendTogether(requests, connection)
                : FailedReplies(requests.size(), ZELTO_E_DISCONNECTED);
}

void DatabaseLink::Post(MessageBuffer& request, ConnectionId connection) {
  if (const ComPtr<KeldrinSocket> socket = Socket()) socket->Post(request, connection);
}

ReceiveThrottle::Ticket DatabaseLink::CountUndelivered(std::size_t bytes) const {
  const ScopedLock lock(state_lock_);
  return socket_ ? socket_->throttle().CountUndelivered(bytes) : nullptr;
}

void DatabaseLink::Close() noexcept {
  const ScopedLock opening(open_lock_);
  ComPtr<KeldrinSocket> socket;
  {
    const ScopedLock lock(state_lock_);
    // Emptying socket_ makes a second Close, such as the destructor's, return at the null check.
    socket = std::move(socket_);
  }
  if (!socket) return;
  // This waits for a receiver's call that is under way, which may itself ask for handle(), so
  // state_lock_ must be free by now.
  if (receiver_ != nullptr) socket->UnregisterReceiver(*receiver_);
  // The database goes first because its release is posted through the socket, which the last
  // ReleaseSocket closes for good.
  sockets_.ReleaseDataBase(database_, *socket, ExchangeUse({}));
  sockets_.ReleaseSocket(socket);
}

ComPtr<KeldrinSocket> DatabaseLink::Socket() const {
  const ScopedLock lock(state_lock_);
  return socket_;
}

DataBaseUse DatabaseLink::ExchangeUse(DataBaseUse use) {
  const ScopedLock lock(state_lock_);
  return std::exchange(use_, use);
}

}  // namespace jxhist
