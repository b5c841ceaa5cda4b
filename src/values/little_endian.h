#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "vq/rpx/exception/exception.h"

namespace jxhist {

static_assert(std::endian::native == std::endian::little,
              "Messages, pages and files are little-endian and are copied as they lie in memory.");

// What travels as a fixed number of little-endian bytes. A bool does not, since not every byte is
// a valid bool.
template <typename T>
concept WireScalar = (std::is_arithmetic_v<T> || std::is_enum_v<T>) && !std::is_same_v<T, bool>;

// Checked access through a cursor into memory that the caller owns, up to `end`. What does not fit
// throws BufferOverflow when writing and DeserializationError when reading, and moves nothing.
class LittleEndian {
 public:
  static void CheckWriteRoom(std::size_t count, const std::uint8_t* cursor,
                             const std::uint8_t* end) {
    if (std::cmp_greater(count, end - cursor)) vq::rpx::exception::ThrowBufferOverflow();
  }

  static void CheckReadRoom(std::size_t count, const std::uint8_t* cursor,
                            const std::uint8_t* end) {
    if (std::cmp_greater(count, end - cursor)) vq::rpx::exception::ThrowDeserializationError();
  }

  static void WriteBytes(const void* source, std::size_t count, std::uint8_t** cursor,
                         const std::uint8_t* end) {
    CheckWriteRoom(count, *cursor, end);
    if (count == 0) return;
    std::memcpy(*cursor, source, count);
    *cursor += count;
  }

  static void WriteU32(const std::uint32_t* value, std::uint8_t** cursor, const std::uint8_t* end) {
    WriteBytes(value, sizeof *value, cursor, end);
  }
};

}  // namespace jxhist
