#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "VQComponents/vqcom/include/vqcom/flex_type.h"
#include "values/byte_reader.h"

// A flex value lies in one flat image. Nothing is aligned, and every item has an even size.
//
//   image        u32 length (this field included), descriptor, data
//   type image   u32 length (this field included), descriptor
//   descriptor   any number of prefix entries, then one type entry
//
//   entry        u16 code, then                          data
//   0x4000 class an image                                -
//   0x8000 class -                                       -
//   scalar       -                                       0 to 32 bytes
//   array        i16 dimensions, the element type image  a u32 size a dimension, the elements
//   cluster      i16 count, a type image an element      the elements, each padded
//   string       -                                       u32 count, that many units
//   nested value -                                       an image
//   nested type  -                                       a type image
//
// Array elements are padded too, except for scalars of one byte. An attribute is a prefix entry
// whose image has a name entry, and that entry's image is a string.
//
// The functions here find their way in an image that has been validated. Each takes and returns
// the bytes from the start of an item onwards, never reads beyond them, and returns no bytes for
// an item that is not there.

namespace jxhist {

using FlexLength = std::uint32_t;

inline constexpr std::int32_t kFlexMaxDimensions = 16;
inline constexpr std::uint32_t kFlexMaxElements = 0x0FFFFFFF;

enum class FlexEntryClass : std::uint16_t { kType = 0x0000, kPayload = 0x4000, kFlag = 0x8000 };

constexpr FlexEntryClass FlexClassOf(FlexType code) {
  constexpr std::uint16_t kClassBits = 0xE000;
  return static_cast<FlexEntryClass>(static_cast<std::uint16_t>(code) & kClassBits);
}

constexpr bool FlexIsScalar(FlexType code) {
  constexpr FlexType kEndOfScalars{0x0700};
  return code < kEndOfScalars;
}

constexpr std::size_t FlexPadded(std::size_t size) { return size + size % 2; }

// The bytes after the first `count`.
ByteSpan FlexAfter(ByteSpan bytes, std::size_t count);

// The bytes of one unit of a string type, or zero if `code` is none.
std::size_t FlexUnitSize(FlexType code);
// The data bytes of a scalar, or of the empty value of a type whose size varies. Zero for
// containers and unknown types.
std::size_t FlexElementSize(FlexType code, bool* variable = nullptr);
// Copies `count` scalars of `type`.
void FlexCopyElements(void* destination, const void* source, std::size_t count, FlexType type);
// Reads an array's sizes and returns their product, or some number above kFlexMaxElements.
std::uint64_t FlexReadElementCount(ByteReader& sizes, std::int32_t dimensions);

// An image or a type image without the bytes that follow it.
ByteSpan FlexWholeImage(ByteSpan image);
inline ByteSpan FlexDescriptorOf(ByteSpan image) { return FlexAfter(image, sizeof(FlexLength)); }
// The type entry of an image.
ByteSpan FlexTypeCodeOfImage(ByteSpan image);

inline FlexType FlexCodeOf(ByteSpan entry) { return ByteReader(entry).Read<FlexType>(); }
// What follows the code of a prefix entry.
inline ByteSpan FlexPayloadOf(ByteSpan entry) { return FlexAfter(entry, sizeof(FlexType)); }
std::size_t FlexEntrySize(ByteSpan entry);
ByteSpan FlexNextEntry(ByteSpan entry);
ByteSpan FlexSkipPrefixEntries(ByteSpan entry);

ByteSpan FlexFindPrefixEntry(ByteSpan descriptor, FlexPrefixKind kind);
// Ignores ASCII case.
ByteSpan FlexFindAttribute(ByteSpan descriptor, std::string_view name);
// The entry at `index` among those that carry an image and are no name.
ByteSpan FlexFindAttributeAt(ByteSpan descriptor, std::int64_t index);

}  // namespace jxhist
