#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "connection/stages/connect_request.h"
#include "values/message_buffer.h"

namespace jxhist {

// The most traces that one message can count.
inline constexpr std::size_t kMaxRegistrations = std::numeric_limits<std::uint16_t>::max();

// Where a process keeps the data of a name.
struct Registration {
  std::u16string server;
  std::u16string name;
  std::u16string database;
};

// The one message that registers `batch`. Event users are registered under the first one's name.
MessageBuffer BuildRegistration(const RequestGroup& batch);

// Gives the `count` entries that were asked for, of which those that were refused are empty. All
// are empty if the reply is malformed.
std::vector<std::optional<Registration>> ParseRegistrationReply(ByteSpan reply, bool is_trace,
                                                                std::size_t count);

}  // namespace jxhist
