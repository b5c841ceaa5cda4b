#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "values/message_buffer.h"

// Measures and checks flex images, in time and memory that follow the bytes present rather than
// the counts that they announce. These functions throw std::bad_alloc if there is no memory.

namespace jxhist {

// An image is the first level. Each image or type image inside another lies one level deeper.
inline constexpr int kFlexMaxLevels = 64;

// The flags of FlexValidateImage.
inline constexpr unsigned kFlexExactSize = 1;    // No bytes may be left over.
inline constexpr unsigned kFlexWithData = 2;     // An image, and not a type image.
inline constexpr unsigned kFlexWriteLength = 4;  // Length fields are written, not compared.

inline constexpr std::int32_t kFlexInvalid = -1;

// The length of the image at the start of `bytes`, which need not be trusted, or kFlexInvalid.
std::int32_t FlexValidateImage(std::span<std::uint8_t> bytes, unsigned flags);

// The bytes, without padding, that the data of `type_entry` takes at the start of `data`. Without
// data, what its empty value takes.
std::size_t FlexDataSize(ByteSpan type_entry, std::optional<ByteSpan> data,
                         bool* variable = nullptr);

// The bytes that `count` array elements of `type_entry` take at the start of `data`.
std::size_t FlexArrayElementsSize(ByteSpan type_entry, ByteSpan data, std::uint32_t count);

}  // namespace jxhist
