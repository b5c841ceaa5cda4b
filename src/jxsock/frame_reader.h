#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "jxsock/tcp_socket.h"

namespace jxhist::jxsock {

// The receiving half of a stream: cuts the bytes of a socket into messages.
class FrameReader {
 public:
  explicit FrameReader(const TcpSocket& socket) : socket_(socket) {}

  // Waits for the next frame that is not a heartbeat. Nothing once the bytes have run out, or if
  // the frame is longer than `max_size`; no frame can be read after that.
  std::optional<MessageBuffer> Next(std::size_t max_size = SIZE_MAX);

  // Whether the next frame has come whole, so that Next would not wait for the socket.
  bool HasFrame() const;

  // How many bytes have been read from the socket. Any thread may ask.
  std::uint64_t total() const { return total_; }

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  std::optional<std::uint32_t> ReadLength();
  std::optional<MessageBuffer> ReadMessage(std::size_t length);
  // Waits for up to `count` bytes. Empty once the bytes have run out.
  ByteSpan Take(std::size_t count);

  const TcpSocket& socket_;
  std::array<std::uint8_t, kBufferSize> buffer_;
  ByteSpan buffered_;
  std::atomic<std::uint64_t> total_ = 0;
};

}  // namespace jxhist::jxsock
