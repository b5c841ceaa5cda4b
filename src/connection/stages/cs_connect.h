#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "connection/stages/connect_request.h"
#include "jxhist/implements.h"
#include "jxsock/client_socket.h"
#include "platform/critical_section.h"

namespace jxhist {

class MasterManager;

// The connection over which one batch of requests asks its process where its data is kept. The
// receiving thread only leaves word here and wakes the ConnectThread, which does all the rest.
class CSConnect final : public Implements<IZeltoSocketReceiver> {
 public:
  // The requests share the pointer, and the socket closes when the last of them lets go.
  static std::shared_ptr<CSConnect> Create(MasterManager& manager);

  // E_INVALIDARG without a host: a name that names no computer has nobody to ask.
  HRESULT Connect(std::u16string_view host, std::u16string_view service);
  // The socket keeps trying by itself until this holds.
  bool IsConnected() const;

  // Gives each request its entry in the reply, which stays right when others of the batch leave.
  HRESULT SendRegistration(const RequestGroup& batch);
  std::size_t entry_count() const { return entry_count_; }
  std::optional<MessageBuffer> GetReply() const;
  // Whether the connection that took the registration has gone without answering.
  bool IsReplyLost() const;

  void Receive(MessageBuffer* message) override;
  void Status(SocketStatus status, std::uint32_t error_code, std::uint32_t time) override;
  void Notify(std::uint32_t /*value*/) override {}

 private:
  explicit CSConnect(MasterManager& manager) : manager_(manager) {}

  MasterManager& manager_;
  ComPtr<IZeltoClientSocket> socket_;
  std::size_t entry_count_ = 0;

  mutable CriticalSection lock_;
  bool connected_ GUARDED_BY(lock_) = false;
  bool lost_ GUARDED_BY(lock_) = false;
  std::optional<MessageBuffer> reply_ GUARDED_BY(lock_);
};

}  // namespace jxhist
