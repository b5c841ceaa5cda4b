#include "connection/stages/cs_connect.h"

#include "connection/master_manager.h"
#include "connection/stages/registration_messages.h"
#include "jxsock/framing.h"

namespace jxhist {

std::shared_ptr<CSConnect> CSConnect::Create(MasterManager& manager) {
  const auto end = [](CSConnect* connection) {
    if (connection->socket_) connection->socket_->Close();
    connection->socket_.Reset();
    connection->Release();
  };
  return {new CSConnect(manager), end};
}

HRESULT CSConnect::Connect(std::u16string_view host, std::u16string_view service) {
  // The socket would take an empty computer for this one, and ask its default port about a name
  // that does not point there.
  if (host.empty()) return E_INVALIDARG;
  return NewZeltoClientSocket(0, host, service, jxsock::kRegistrationKind, this, socket_.Put());
}

bool CSConnect::IsConnected() const {
  const ScopedLock hold(lock_);
  return connected_;
}

HRESULT CSConnect::SendRegistration(const RequestGroup& batch) {
  MessageBuffer message = BuildRegistration(batch);
  if (batch.front()->is_trace) {
    for (const RequestPtr& request : batch) request->registration_entry = entry_count_++;
  } else {
    for (const RequestPtr& request : batch) request->registration_entry = 0;
    entry_count_ = 1;
  }
  {
    // What happened on earlier connections says nothing about this message.
    const ScopedLock hold(lock_);
    lost_ = !connected_;
    reply_.reset();
  }
  return socket_->Send(&message, kNoTimeout);
}

std::optional<MessageBuffer> CSConnect::GetReply() const {
  const ScopedLock hold(lock_);
  return reply_;
}

bool CSConnect::IsReplyLost() const {
  const ScopedLock hold(lock_);
  return lost_ && !reply_;
}

void CSConnect::Receive(MessageBuffer* message) {
  {
    const ScopedLock hold(lock_);
    reply_ = *message;
  }
  manager_.WakeConnectThread();
}

// A socket may report other statuses, which say nothing about the connection.
void CSConnect::Status(SocketStatus status, std::uint32_t /*error_code*/, std::uint32_t /*time*/) {
  if (status != SocketStatus::kConnected && status != SocketStatus::kLost) return;
  const bool connected = status == SocketStatus::kConnected;
  {
    const ScopedLock hold(lock_);
    if (connected == connected_) return;
    connected_ = connected;
    if (!connected) lost_ = true;
  }
  manager_.WakeConnectThread();
}

}  // namespace jxhist
