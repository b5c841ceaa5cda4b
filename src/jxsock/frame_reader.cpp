/*
 * Cuts the bytes of a socket into messages, each preceded by a four-byte length. Lengths and
 * bodies are both drawn through Take, which reads the socket only when its buffer is empty. An
 * empty span from Take means the end, and passes upward as an empty optional.
 */
#include "jxsock/frame_reader.h"

#include <algorithm>

#include "values/byte_reader.h"

namespace jxhist::jxsock {

std::optional<MessageBuffer> FrameReader::Next(std::size_t max_size) {
  while (const auto length = ReadLength()) {
    if (*length > max_size) break;
    if (*length > 0) return ReadMessage(*length);
  }
  return std::nullopt;
}

bool FrameReader::HasFrame() const {
  if (buffered_.size() < sizeof(std::uint32_t)) return false;
  const auto length = ByteReader(buffered_).Read<std::uint32_t>();
  // The size check above keeps this subtraction from wrapping. With 10 bytes buffered, a length of
  // 6 is whole and 7 is not.
  return buffered_.size() - sizeof length >= length;
}

std::optional<std::uint32_t> FrameReader::ReadLength() {
  std::array<std::uint8_t, sizeof(std::uint32_t)> field{};
  // A length may be split between two reads, say three bytes and then one, so it is gathered piece
  // by piece.
  for (std::span<std::uint8_t> missing = field; !missing.empty();) {
    const ByteSpan bytes = Take(missing.size());
    if (bytes.empty()) return std::nullopt;
    std::ranges::copy(bytes, missing.begin());
    missing = missing.subspan(bytes.size());
  }
  return ByteReader(field).Read<std::uint32_t>();
}

std::optional<MessageBuffer> FrameReader::ReadMessage(std::size_t length) {
  MessageBuffer message;
  while (message.Size() < length) {
    const ByteSpan bytes = Take(length - message.Size());
    if (bytes.empty()) return std::nullopt;
    // The length is only the peer's claim, so memory follows the bytes that have really come.
    const std::size_t size = message.Size() + bytes.size();
    // Doubling keeps copies few, and the claimed length caps it: 1000 bytes come of 100000 reserve
    // 2000.
    if (size > message.Capacity()) message.Reserve(std::min(length, 2 * size));
    message.Append(bytes.data(), bytes.size());
  }
  return message;
}

ByteSpan FrameReader::Take(std::size_t count) {
  if (buffered_.empty()) {
    buffered_ = ByteSpan(buffer_).first(socket_.Read(buffer_));
    total_ += buffered_.size();
  }
  const ByteSpan taken = buffered_.first(std::min(count, buffered_.size()));
  buffered_ = buffered_.subspan(taken.size());
  return taken;
}

}  // namespace jxhist::jxsock
