#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "jxhist/unknown.h"
#include "values/message_buffer.h"

namespace jxhist {

enum class SocketStatus : std::uint32_t { kConnected = 4, kLost = 5 };

inline constexpr std::uint32_t kNoTimeout = 0xFFFFFFFF;

// Hears from a client socket, on the socket's receiving thread and one call at a time.
class IZeltoSocketReceiver : public IUnknown {
 public:
  static constexpr IID kIid{
      0x05F7F2F1, 0x0D4C, 0x11D3, {0xBC, 0xD5, 0x00, 0x00, 0xC0, 0xE5, 0x8B, 0xBE}};

  virtual void Receive(MessageBuffer* message) = 0;
  virtual void Status(SocketStatus status, std::uint32_t error_code, std::uint32_t time) = 0;
  virtual void Notify(std::uint32_t value) = 0;

 protected:
  ~IZeltoSocketReceiver() = default;
};

// A connection to a server that is made in the background, and made again whenever it is lost.
class IZeltoClientSocket : public IUnknown {
 public:
  static constexpr IID kIid{
      0x7C1E52A4, 0x93B0, 0x4D67, {0xA5, 0x1F, 0x2E, 0x68, 0x0B, 0xD4, 0x39, 0xC7}};

  // Hands one message over. A message sent before the first connection exists waits for it, and
  // none is carried over from one connection to the next. A send fails, with ZELTO_E_DISCONNECTED,
  // only when the connection is lost, so kLost has been reported or is about to be. Without
  // a time-out the caller is held back while the server is far behind in reading.
  virtual HRESULT Send(MessageBuffer* message, std::uint32_t timeout_ms) = 0;
  // Hands several messages over as Send does, in order, so that they leave together and the server
  // is woken once for all of them. After E_OUTOFMEMORY none of them has been handed over.
  virtual HRESULT SendTogether(std::span<MessageBuffer* const> messages,
                               std::uint32_t timeout_ms) = 0;

  // Ends the connection for good and lets go of the receiver. Any thread may call it, the receiving
  // thread included. Afterwards no callback starts, and none runs on another thread.
  virtual void Close() = 0;

 protected:
  ~IZeltoClientSocket() = default;
};

// Creates a socket to `computer` ("host" or "host:port") that holds a reference to `receiver` until
// it is closed. Callbacks may start before this returns. kLost is reported once for each time
// without a connection, however many attempts fail. A malformed name gives E_INVALIDARG.
HRESULT NewZeltoClientSocket(std::uint32_t reserved, std::u16string_view computer,
                             std::u16string_view service, std::u16string_view kind,
                             IZeltoSocketReceiver* receiver, IZeltoClientSocket** socket);

}  // namespace jxhist
