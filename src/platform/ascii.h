#pragma once

#include <algorithm>
#include <string_view>

// The case of ASCII letters. No locale has a say, so texts match in the same way on every machine.

namespace jxhist {

constexpr int LowerAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

constexpr bool EqualAsciiNoCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, LowerAscii, LowerAscii);
}

}  // namespace jxhist
