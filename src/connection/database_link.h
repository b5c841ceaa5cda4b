#pragma once

#include <span>
#include <string>
#include <vector>

#include "connection/handles.h"
#include "connection/keldrin_socket.h"
#include "connection/reply.h"
#include "connection/socket_receiver.h"
#include "jxhist/com_ptr.h"
#include "platform/critical_section.h"

namespace jxhist {

class KeldrinSocketManager;

// One owner's use of a server's shared socket and of one database on it. Masters, sessions and the
// editor send all their requests through a link. Any thread may call it.
class DatabaseLink {
 public:
  DatabaseLink(KeldrinSocketManager& sockets, std::u16string server, std::u16string database);
  ~DatabaseLink() { Close(); }

  const std::u16string& server() const { return server_; }
  const std::u16string& database() const { return database_; }

  // Takes the server's socket and registers `receiver`, if any, with it.
  // Does nothing once it has succeeded.
  HRESULT Connect(SocketReceiver* receiver);

  // Opens the database unless it is open on the present connection. ZELTO_E_DISCONNECTED while
  // there is no connection.
  HRESULT OpenDataBase(bool read_only);

  // The handle of the last successful OpenDataBase. Neither this nor the next two ever wait for a
  // request, so the receiving thread may call them.
  DataBaseHandle handle() const;
  // The present connection, or kNoConnection while it is down.
  ConnectionId connection() const;
  // Whether the database is open on the present connection.
  bool IsOpen() const;

  // Sends a request from NewRequest and waits for its reply. It is sent only on `connection`, the
  // one that its handles are good for, and otherwise fails with ZELTO_E_DISCONNECTED.
  Reply Request(MessageBuffer& request, ConnectionId connection);
  // The same for several requests that leave together, with the waits left for later (see
  // KeldrinSocket::SendTogether).
  std::vector<PendingReply> SendTogether(std::span<MessageBuffer> requests,
                                         ConnectionId connection);
  // The same for a request that is not answered.
  void Post(MessageBuffer& request, ConnectionId connection);

  // Counts a message of that size against the socket's reading ahead, until the ticket is dropped.
  ReceiveThrottle::Ticket CountUndelivered(std::size_t bytes) const;

  // Gives back the database and the socket. Afterwards the receiver is not being called and will
  // not be. No other call may be under way.
  void Close() noexcept;

 private:
  // Null unless the link is connected.
  ComPtr<KeldrinSocket> Socket() const;
  DataBaseUse ExchangeUse(DataBaseUse use);

  KeldrinSocketManager& sockets_;
  const std::u16string server_;
  const std::u16string database_;

  // Serialises Connect, OpenDataBase and Close, and is held across a request.
  CriticalSection open_lock_;
  SocketReceiver* receiver_ GUARDED_BY(open_lock_) = nullptr;

  // Nothing waits under this one, so the receiving thread may take it.
  mutable CriticalSection state_lock_;
  ComPtr<KeldrinSocket> socket_ GUARDED_BY(state_lock_);
  DataBaseUse use_ GUARDED_BY(state_lock_);
};

}  // namespace jxhist
