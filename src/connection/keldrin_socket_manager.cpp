/*
 * Shares one socket per server and one opening per database by counting users. The first user
 * creates an entry, later ones raise its count, and the release that brings it to zero closes the
 * socket or posts the database's release. When a connection is lost, ForgetDataBases drops that
 * server's databases, so each use carries an opening number that shows whether its entry is still
 * the same one.
 */
#include "connection/keldrin_socket_manager.h"

#include "values/boundary.h"
#include "values/byte_writer.h"
#include "values/packed_string.h"
#include "values/text.h"

namespace jxhist {
namespace {

// Request: PackedString database | u8 read only. Reply: u32 handle.
HRESULT RequestOpen(KeldrinSocket& socket, std::u16string_view database, bool read_only,
                    DataBaseHandle& handle) {
  const PackedString name(database);
  if (!name.IsValid()) return E_INVALIDARG;
  MessageBuffer request = NewRequest(RequestCode::kOpenDataBase);
  name.AppendTo(request);
  ByteWriter(request).Write<std::uint8_t>(read_only ? 1 : 0);

  Reply reply = socket.Request(request, handle.connection);
  handle.value = reply.body().Read<std::uint32_t>();
  return reply.Finish();
}

// Request: u32 handle.
void PostRelease(KeldrinSocket& socket, DataBaseHandle handle) {
  MessageBuffer request = NewRequest(RequestCode::kReleaseDataBase);
  ByteWriter(request).Write(handle.value);
  socket.Post(request, handle.connection);
}

}  // namespace

KeldrinSocketManager::KeldrinSocketManager(ClientSocketFactory new_client)
    : new_client_(std::move(new_client)) {}

HRESULT KeldrinSocketManager::GetSocket(std::u16string_view server, ComPtr<KeldrinSocket>& socket) {
  if (server.empty()) return E_INVALIDARG;
  const ScopedLock lock(socket_lock_);
  auto entry = sockets_.find(server);
  if (entry == sockets_.end()) {
    // Entered before it is opened, so that nothing can fail once it is connecting.
    const auto created = MakeCom<KeldrinSocket>(*this, server);
    entry = sockets_.emplace(server, SharedSocket{created}).first;
    // Runs under socket_lock_, so another caller for this server waits and cannot pick up a socket
    // whose opening then fails.
    const HRESULT result = NoThrow([&] { return created->Open(new_client_); });
    if (Failed(result)) {
      sockets_.erase(entry);
      return result;
    }
  }
  ++entry->second.users;
  socket = entry->second.socket;
  return S_OK;
}

void KeldrinSocketManager::ReleaseSocket(ComPtr<KeldrinSocket>& socket) noexcept {
  // Die waits for a callback that is under way, so it is called after DropSocketUse has let go of
  // socket_lock_.
  if (socket && DropSocketUse(*socket)) socket->Die();
  socket.Reset();
}

bool KeldrinSocketManager::DropSocketUse(const KeldrinSocket& socket) {
  const ScopedLock lock(socket_lock_);
  const auto entry = sockets_.find(socket.server());
  if (entry == sockets_.end() || entry->second.socket.get() != &socket) return false;
  // With two users, the first release leaves 1 and returns false; the second reaches 0 and returns
  // true, so one caller alone closes the socket.
  if (--entry->second.users > 0) return false;
  sockets_.erase(entry);
  return true;
}

HRESULT KeldrinSocketManager::OpenDataBase(std::u16string_view database, KeldrinSocket& socket,
                                           DataBaseUse& use, bool read_only) {
  const KeyView key(socket.server(), database);
  // Openings take turns, so a second user of the same database waits and then finds the entry
  // instead of sending another request.
  const ScopedLock opening(open_lock_);
  DataBaseHandle handle;
  {
    const ScopedLock lock(database_lock_);
    // An entry found while the connection is up belongs to that connection, because the client
    // socket reconnects only after ForgetDataBases has run.
    handle.connection = socket.connection();
    if (handle.connection == kNoConnection) return ZELTO_E_DISCONNECTED;
    if (const auto entry = databases_.find(key); entry != databases_.end()) {
      // A later user shares the database as it was first opened; its own read_only is not looked
      // at.
      use = entry->second.AddUser(handle.connection);
      return S_OK;
    }
  }

  // database_lock_ is free during the request because the receiving thread takes it in
  // ForgetDataBases when the connection is lost, and must not be blocked there.
  const HRESULT result = RequestOpen(socket, database, read_only, handle);
  if (Failed(result)) return result;

  // A socket is marked dead before its databases are forgotten, so a loss either shows here or
  // removes the new entry.
  const ScopedLock lock(database_lock_);
  if (socket.connection() != handle.connection) return ZELTO_E_DISCONNECTED;
  const auto entry = databases_.emplace(key, SharedDataBase{handle.value, ++last_opening_}).first;
  use = entry->second.AddUser(handle.connection);
  return result;
}

void KeldrinSocketManager::ReleaseDataBase(std::u16string_view database, KeldrinSocket& socket,
                                           const DataBaseUse& use) noexcept {
  if (!DropDataBaseUse({socket.server(), database}, use)) return;
  // The handle carries its connection, so Post sends nothing if that one has ended meanwhile.
  IgnoreExceptions([&] { PostRelease(socket, use.handle); });
}

bool KeldrinSocketManager::DropDataBaseUse(KeyView key, const DataBaseUse& use) {
  const ScopedLock lock(database_lock_);
  const auto entry = databases_.find(key);
  // A use of opening 5 that outlived its connection must not lower the count of opening 6, even if
  // the server gave both the same handle.
  if (entry == databases_.end() || entry->second.opening != use.opening) return false;
  if (--entry->second.users > 0) return false;
  databases_.erase(entry);
  return true;
}

void KeldrinSocketManager::ForgetDataBases(std::u16string_view server) noexcept {
  const ScopedLock lock(database_lock_);
  std::erase_if(databases_,
                [server](const auto& entry) { return EqualNoCase(entry.first.first, server); });
}

bool KeldrinSocketManager::DataBaseKeyLess::operator()(KeyView a, KeyView b) const {
  const int by_server = CompareNoCase(a.first, b.first);
  // Names that differ only in case compare as 0, which is not less either way, so they share one
  // entry.
  return (by_server != 0 ? by_server : CompareNoCase(a.second, b.second)) < 0;
}

DataBaseUse KeldrinSocketManager::SharedDataBase::AddUser(ConnectionId connection) {
  ++users;
  return {{handle, connection}, opening};
}

}  // namespace jxhist
