#pragma once

#include <bit>
#include <type_traits>

namespace jxhist {

static_assert(std::endian::native == std::endian::little,
              "Messages, pages and files are little-endian and are copied as they lie in memory.");

// What travels as a fixed number of little-endian bytes. A bool does not, since not every byte is
// a valid bool.
template <typename T>
concept WireScalar = (std::is_arithmetic_v<T> || std::is_enum_v<T>) && !std::is_same_v<T, bool>;

}  // namespace jxhist
