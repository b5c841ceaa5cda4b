/*
 * Turns bytes into hexadecimal text and back, so that tests can compare and write them in readable
 * form.
 */
#include "support/hex.h"

#include <stdexcept>

namespace jxhist::test {

std::string Hex(ByteSpan bytes) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[byte / 16];
    text += kDigits[byte % 16];
  }
  return text;
}

std::vector<std::uint8_t> FromHex(std::string_view text) {
  std::string digits(text);
  // Without blanks the digits pair up from the start, so "BA DA" and "BADA" give the same two
  // bytes.
  std::erase(digits, ' ');
  if (digits.size() % 2 != 0) throw std::invalid_argument("odd number of hexadecimal digits");
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

}  // namespace jxhist::test
