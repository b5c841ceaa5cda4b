#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "jxsock/frame_stream.h"

namespace jxhist::test {

// Fields of a message, as hex with a blank at each end so that they can be joined with +.
std::string HexU32(std::uint32_t value);
// A packed string of at most 31 narrow characters.
std::string HexText(std::string_view text);
// The u32 at byte `offset` of a message.
std::uint32_t U32At(std::string_view hex, std::size_t offset);
// The form in which RawClient returns messages, for comparing with them.
std::string Bytes(std::string_view hex);

// A client that shares no code with the library but the framing. Messages are written in hex.
class RawClient {
 public:
  // A hello for a database connection, with an identity of its own.
  static jxsock::Hello NewHello();

  // Throws unless the server accepts the hello.
  explicit RawClient(std::uint16_t port, const jxsock::Hello& hello = NewHello());

  void Send(std::string_view hex);
  // The next message. Empty once the connection has ended.
  std::string Receive();
  // Sends a message, and returns the next one that arrives.
  std::string Ask(std::string_view hex);

  // Opens or creates a database, and returns its handle in hex. Throws if it is refused.
  std::string OpenDataBase(std::string_view name);

 private:
  std::unique_ptr<jxsock::FrameStream> stream_;
};

}  // namespace jxhist::test
