#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "connection/handles.h"
#include "connection/keldrin_socket.h"
#include "jxhist/com_ptr.h"
#include "platform/critical_section.h"

namespace jxhist {

// Shares one socket for each server name, and one handle for each database of a server. Any thread
// may call it. Every socket is released before the manager is destroyed.
//
// The open lock is held across a request, and is taken before the database lock. The receiving
// threads take only the database lock, under which nothing waits.
class KeldrinSocketManager {
 public:
  KeldrinSocketManager() : KeldrinSocketManager(NewZeltoClientSocket) {}
  explicit KeldrinSocketManager(ClientSocketFactory new_client);

  // Each success is matched by a ReleaseSocket. Names that differ in case get different sockets.
  HRESULT GetSocket(std::u16string_view server, ComPtr<KeldrinSocket>& socket);
  // Empties `socket`. The last user closes the socket, which waits for its receiving thread.
  void ReleaseSocket(ComPtr<KeldrinSocket>& socket) noexcept;

  // Only the first user's call reaches the server, so only its `read_only` counts. Each success is
  // matched by a ReleaseDataBase. Here, both names ignore case.
  HRESULT OpenDataBase(std::u16string_view database, KeldrinSocket& socket, DataBaseUse& use,
                       bool read_only);
  // The last user tells the server. A use that has been forgotten since counts for nothing.
  void ReleaseDataBase(std::u16string_view database, KeldrinSocket& socket,
                       const DataBaseUse& use) noexcept;
  // The server's handles are gone with the connection.
  void ForgetDataBases(std::u16string_view server) noexcept;

 private:
  struct SharedSocket {
    ComPtr<KeldrinSocket> socket;
    std::uint32_t users = 0;
  };

  // A server and a database. A look-up only views the texts, and so needs no memory.
  using DataBaseKey = std::pair<std::u16string, std::u16string>;
  using KeyView = std::pair<std::u16string_view, std::u16string_view>;

  struct DataBaseKeyLess {
    using is_transparent = void;
    bool operator()(KeyView a, KeyView b) const;
  };

  struct SharedDataBase {
    DataBaseUse AddUser(ConnectionId connection);

    std::uint32_t handle = 0;
    std::uint64_t opening = 0;
    std::uint32_t users = 0;
  };

  // These two say whether theirs was the last use.
  bool DropSocketUse(const KeldrinSocket& socket);
  bool DropDataBaseUse(KeyView key, const DataBaseUse& use);

  const ClientSocketFactory new_client_;

  CriticalSection socket_lock_;
  std::map<std::u16string, SharedSocket, std::less<>> sockets_ GUARDED_BY(socket_lock_);

  CriticalSection open_lock_;
  std::uint64_t last_opening_ GUARDED_BY(open_lock_) = 0;

  CriticalSection database_lock_;
  std::map<DataBaseKey, SharedDataBase, DataBaseKeyLess> databases_ GUARDED_BY(database_lock_);
};

}  // namespace jxhist
