#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "values/message_buffer.h"

// What both ends of a connection agree on. A frame is a u32 length and that many bytes: one
// message. A frame of length 0 is a heartbeat.
namespace jxhist::jxsock {

inline constexpr std::uint16_t kDefaultPort = 7461;

// The kinds of connection that a hello can ask for.
inline constexpr std::u16string_view kDatabaseKind = u"KELDRIN";
inline constexpr std::u16string_view kRegistrationKind = u"PROCESS";

struct Timing {
  std::chrono::milliseconds heartbeat{2'000};  // sent after this long without sending
  std::chrono::milliseconds silence{10'000};   // dropped after this long without receiving
  std::chrono::milliseconds first_retry{50};
  std::chrono::milliseconds last_retry{2'000};
};

// The timing of the connections that this process makes from now on. Tests shorten it.
Timing CurrentTiming();
void SetTiming(const Timing& timing);

struct Address {
  std::string host;
  std::uint16_t port = kDefaultPort;
};

// Parses "host" or "host:port", where the host "." or "" is the loopback address.
std::optional<Address> ParseAddress(std::string_view computer);

// Names one client socket object, and stays the same when it reconnects.
using SocketIdentity = std::array<std::uint8_t, 16>;

// The client's first frame:
//
//   "JXSK" | u8 version 1 | identity | kind | service | computer
//
// with each text as a u16 length and UTF-8. The server answers with a frame of one byte.
struct Hello {
  SocketIdentity identity{};
  std::u16string kind;
  std::u16string service;
  std::u16string computer;
};

enum class HelloAnswer : std::uint8_t { kAccepted = 0, kRefused = 1 };

// Nothing if a text is too long for its length field.
std::optional<MessageBuffer> EncodeHello(const Hello& hello);
std::optional<Hello> DecodeHello(ByteSpan frame);

}  // namespace jxhist::jxsock
