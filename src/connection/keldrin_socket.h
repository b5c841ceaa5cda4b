#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "connection/handles.h"
#include "connection/pending_reply.h"
#include "connection/receive_throttle.h"
#include "connection/reply.h"
#include "connection/socket_receiver.h"
#include "jxhist/com_ptr.h"
#include "jxhist/implements.h"
#include "jxsock/client_socket.h"
#include "platform/critical_section.h"

namespace jxhist {

class KeldrinSocketManager;
class ReplyWaiter;

// NewZeltoClientSocket, or what stands in for it.
using ClientSocketFactory = std::function<decltype(NewZeltoClientSocket)>;

// The one connection to a server computer. It matches replies to the callers that wait for them,
// routes the server's own messages to their receivers, and tells those of loss and return.
//
// The send lock is taken before the pending lock. No lock is held while waiting for a reply.
class KeldrinSocket final : public Implements<IZeltoSocketReceiver> {
  friend class PendingReply;

 public:
  KeldrinSocket(KeldrinSocketManager& manager, std::u16string_view server);

  // Starts connecting. Requests may follow at once: they wait for the first connection. After a
  // success the client socket keeps this object alive until Die.
  HRESULT Open(const ClientSocketFactory& new_client);
  // Closes the connection for good and fails the requests that wait.
  void Die() noexcept;

  const std::u16string& server() const { return server_; }
  // The present connection, or kNoConnection while the socket is dead. Takes no lock.
  ConnectionId connection() const { return connection_; }
  // A receiver counts here the messages that it keeps for later.
  ReceiveThrottle& throttle() const { return *throttle_; }

  // Sends a request from NewRequest and waits for its reply. Fails with ZELTO_E_DISCONNECTED if
  // `connection` is not the present one, or ends before the reply comes.
  Reply Request(MessageBuffer& request, ConnectionId connection);
  // Sends the request and leaves the wait for later, so that the caller may send more meanwhile.
  // Its reply fails as Request's does.
  PendingReply SendMessage(MessageBuffer& request, ConnectionId connection);
  // The same for several requests, which leave together (see IZeltoClientSocket::SendTogether).
  std::vector<PendingReply> SendTogether(std::span<MessageBuffer> requests,
                                         ConnectionId connection);
  // Sends a request that is not answered, if `connection` is the present one.
  void Post(MessageBuffer& request, ConnectionId connection);

  // These wait for a receiver's call that is under way, so the caller holds no lock that receivers
  // take. After UnregisterReceiver, no call on the receiver runs on another thread and none starts.
  void RegisterReceiver(SocketReceiver& receiver);
  void UnregisterReceiver(const SocketReceiver& receiver);
  bool IsReceiverRegistered(std::uint32_t id) const;

  void Receive(MessageBuffer* message) override;
  void Status(SocketStatus status, std::uint32_t error_code, std::uint32_t time) override;
  void Notify(std::uint32_t /*value*/) override {}

 private:
  static constexpr ConnectionId kFirstConnection = 1;

  bool IsOn(ConnectionId connection) const;
  std::uint32_t NewRequestId() const;
  // Each waiter is either entered or failed when this returns.
  void SendMessages(std::span<MessageBuffer* const> requests,
                    std::span<const std::unique_ptr<ReplyWaiter>> waiters, ConnectionId connection);

  // Enters all of the waiters or none. False if `connection` is not the present one.
  bool AddPendingRequests(std::span<const std::unique_ptr<ReplyWaiter>> waiters,
                          ConnectionId connection);
  // False if another waiter has the id.
  bool AddPendingRequest(ReplyWaiter& waiter) REQUIRES(pending_lock_);
  // Whoever takes a waiter out of the table wakes it. Null if none has that id.
  ReplyWaiter* RemovePendingRequest(std::uint32_t id);
  // For a PendingReply that is dropped: false if the waiter is being woken already.
  bool WithdrawRequest(std::uint32_t id) { return RemovePendingRequest(id) != nullptr; }
  // Marks the socket dead in the same step, so that no request is added afterwards.
  void FailPendingRequests(HRESULT result) REQUIRES(pending_lock_);

  void RouteToReceiver(std::uint32_t id, const MessageBuffer& message);
  void OnConnected();
  void OnLost();
  void ReportToReceivers(ConnectionState state);

  KeldrinSocketManager& manager_;
  const std::u16string server_;
  const std::shared_ptr<ReceiveThrottle> throttle_ = std::make_shared<ReceiveThrottle>();

  CriticalSection send_lock_;
  ComPtr<IZeltoClientSocket> client_ GUARDED_BY(send_lock_);

  CriticalSection pending_lock_;
  std::unordered_map<std::uint32_t, ReplyWaiter*> pending_ GUARDED_BY(pending_lock_);
  bool closed_ GUARDED_BY(pending_lock_) = false;
  ConnectionId last_connection_ GUARDED_BY(pending_lock_) = kFirstConnection;
  std::atomic<ConnectionId> connection_ = kFirstConnection;  // changes under the pending lock

  // Held while a receiver is called.
  mutable CriticalSection receiver_lock_;
  std::map<std::uint32_t, SocketReceiver*> receivers_ GUARDED_BY(receiver_lock_);
};

}  // namespace jxhist
