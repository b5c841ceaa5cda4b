#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <utility>

#include "jxsock/framing.h"

namespace jxhist::jxsock {

// Owns a TCP descriptor, which child processes do not inherit. Asio sets it up and then lets go of
// it, so that a message passes through no event loop and threads may use it side by side.
class TcpSocket {
 public:
  // Nothing if there is no connection within `limit`, or once `stop` is requested.
  static std::optional<TcpSocket> Connect(const Address& address, std::chrono::milliseconds limit,
                                          const std::stop_token& stop);
  // Throws std::system_error if the address cannot be had. Replaces a port of 0 by the one picked.
  static TcpSocket Listen(Address& address);

  TcpSocket(TcpSocket&& other) noexcept : descriptor_(std::exchange(other.descriptor_, kNone)) {}
  ~TcpSocket();

  // Waits for a connection to a listening socket. Nothing if that fails.
  std::optional<TcpSocket> Accept() const;

  // Waits for bytes and returns how many were read: 0 once the connection has ended.
  std::size_t Read(std::span<std::uint8_t> buffer) const;
  static constexpr std::size_t kMaxPieces = 4;

  // Writes as much of the pieces, one after the other, as the network takes at once, which may be
  // 0 bytes. One system call, so that what is written together leaves together. Nothing once the
  // connection has ended.
  std::optional<std::size_t> Write(std::span<const ByteSpan> pieces) const;
  std::optional<std::size_t> Write(ByteSpan bytes) const { return Write({&bytes, 1}); }
  void WaitUntilWritable(std::chrono::milliseconds limit) const;

  // The bytes that the system holds: arrived but not read, and written but not sent.
  std::size_t Unread() const;
  std::size_t Unsent() const;

  // Ends the connection or the listening, and every wait for it.
  void Shutdown() const;

 private:
  static constexpr int kNone = -1;

  explicit TcpSocket(int descriptor);

  int descriptor_;
};

}  // namespace jxhist::jxsock
