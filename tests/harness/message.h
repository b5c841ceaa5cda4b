#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

#include "connection/message_codes.h"
#include "jxhist/result.h"
#include "values/byte_reader.h"
#include "values/message_buffer.h"

namespace jxhist::test {

// A message on its way through the proxy, in either direction.
struct Message {
  // Zero on a registration connection, whose messages have none.
  std::uint32_t id() const;
  std::uint8_t code() const;
  // What follows the code.
  ByteSpan body() const;

  MessageBuffer bytes;
  // Numbers the proxy's connections, from 1.
  int connection = 0;
  bool registration = false;
  // The code of this request, or of the request that this answers.
  std::optional<std::uint8_t> request_code;
};

// Picks messages out. The code of a request picks that request among the client's messages, and the
// answer to it among the server's.
class Match {
 public:
  using Predicate = std::function<bool(const Message&)>;

  Match(RequestCode code);
  Match(RegistrationCode code);
  Match(ReplyCode code);
  explicit Match(Predicate predicate) : predicate_(std::move(predicate)) {}

  // A rule of the proxy acts once, on the next message that matches, unless these say otherwise.
  [[nodiscard]] Match Nth(std::size_t occurrence) const;
  [[nodiscard]] Match Times(std::size_t count) const;
  [[nodiscard]] Match Always() const { return Times(std::numeric_limits<std::size_t>::max()); }

  bool operator()(const Message& message) const { return predicate_(message); }
  // Counts `message`, and says whether it is one to act on.
  bool Fires(const Message& message);

 private:
  Predicate predicate_;
  std::size_t to_skip_ = 0;
  std::size_t to_fire_ = 1;
};

// The next three answer a request on a database connection, or stand in for the reply to one.

// u32 id | u8 code + 1 | u8 0 | body
MessageBuffer SuccessReply(const Message& request, ByteSpan body = {});
// u32 id | u8 code + 1 | u8 1 | u32 result
MessageBuffer StatusReply(const Message& request, HRESULT result);
// u32 id | u8 0 | u32 result
MessageBuffer ErrorReply(const Message& request, HRESULT result);

// u32 id | u8 code | rest
MessageBuffer ServerMessage(std::uint32_t id, ReplyCode code, ByteSpan rest = {});

}  // namespace jxhist::test
