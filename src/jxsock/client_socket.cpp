/*
 * Implements the client socket as a thin owner of a ClientLink and the thread that runs it. Sends
 * go from the caller's thread straight to the link, while received messages come back on the
 * socket's own thread. The two sides share the link by reference count, so either may finish
 * first.
 */
#include "jxsock/client_socket.h"

#include <algorithm>
#include <memory>
#include <random>
#include <thread>
#include <utility>

#include "jxhist/com_ptr.h"
#include "jxhist/implements.h"
#include "jxsock/client_link.h"
#include "platform/thread.h"
#include "values/boundary.h"
#include "values/text.h"

namespace jxhist {
namespace {

using jxsock::ClientLink;

class ClientSocket final : public Implements<IZeltoClientSocket> {
 public:
  // The lambda copies the shared pointer, so the link lives until Run returns, even if the socket
  // is destroyed earlier.
  explicit ClientSocket(const std::shared_ptr<ClientLink>& link)
      : link_(link), thread_(StartThread([link] { link->Run(); })) {}

  HRESULT Send(MessageBuffer* message, std::uint32_t timeout_ms) override {
    return SendTogether({&message, 1}, timeout_ms);
  }

  // The time-out is not measured: any value other than kNoTimeout means that the call does not
  // wait for the backlog.
  HRESULT SendTogether(std::span<MessageBuffer* const> messages,
                       std::uint32_t timeout_ms) override {
    const auto is_empty = [](const MessageBuffer* message) {
      // An empty message would travel as a frame of length zero, which the reading side skips as a
      // heartbeat.
      return message == nullptr || message->Size() == 0;
    };
    // One bad message rejects the whole batch before any of it is sent.
    if (std::ranges::any_of(messages, is_empty)) return E_INVALIDARG;
    // The receiving thread never waits: the server may be waiting for it to read.
    const bool may_wait = timeout_ms == kNoTimeout && !OnReceivingThread();
    return NoThrow([&] { return link_->Send(messages, may_wait) ? S_OK : ZELTO_E_DISCONNECTED; });
  }

  // Letting go of the receiver may release this socket, so the call holds the link itself.
  void Close() override { std::shared_ptr(link_)->Close(); }

 private:
  ~ClientSocket() override {
    // Closing comes first because it makes Run return; otherwise the join in the jthread's
    // destructor would not end.
    link_->Close();
    // A thread cannot join itself, so when a callback drops the last reference the thread is left
    // to finish alone.
    if (OnReceivingThread()) thread_.detach();
  }

  bool OnReceivingThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  const std::shared_ptr<ClientLink> link_;
  std::jthread thread_;
};

jxsock::SocketIdentity NewIdentity() {
  std::random_device random;
  jxsock::SocketIdentity identity;
  for (std::uint8_t& byte : identity) byte = static_cast<std::uint8_t>(random());
  return identity;
}

}  // namespace

HRESULT NewZeltoClientSocket(std::uint32_t /*reserved*/, std::u16string_view computer,
                             std::u16string_view service, std::u16string_view kind,
                             IZeltoSocketReceiver* receiver, IZeltoClientSocket** socket) {
  if (socket == nullptr) return E_INVALIDARG;
  *socket = nullptr;
  return NoThrow([&] {
    auto address = jxsock::ParseAddress(ToUtf8(computer));
    auto hello = jxsock::EncodeHello({.identity = NewIdentity(),
                                      .kind = std::u16string(kind),
                                      .service = std::u16string(service),
                                      .computer = std::u16string(computer)});
    // Checked before the link exists, so no thread starts on bad input and the caller's pointer
    // stays null.
    if (receiver == nullptr || !address || !hello) return E_INVALIDARG;
    const auto link =
        std::make_shared<ClientLink>(std::move(*address), std::move(*hello), receiver);
    *socket = MakeCom<ClientSocket>(link).Detach();
    return S_OK;
  });
}

}  // namespace jxhist
