#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "values/message_buffer.h"

namespace jxhist::test {

// Bytes as tests write them: "18 61 62 63 00".
std::string Hex(ByteSpan bytes);
inline std::string Hex(const MessageBuffer& buffer) { return Hex(buffer.Bytes()); }

// The reverse. Blanks between the bytes are optional.
std::vector<std::uint8_t> FromHex(std::string_view text);

}  // namespace jxhist::test
