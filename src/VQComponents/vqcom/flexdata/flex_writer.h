#pragma once

#include <cstdint>
#include <span>

#include "VQComponents/vqcom/flexdata/flex_view.h"
#include "values/byte_writer.h"

// Builds the pieces of a flex image. These functions throw std::bad_alloc if there is no memory.

namespace jxhist {

// The bytes of a run of values, as they lie in memory.
template <typename Range>
ByteSpan FlexBytesOf(const Range& values) {
  const auto bytes = std::as_bytes(std::span(values));
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Pads what has been written to an even size.
void FlexPad(ByteWriter& writer);
// The padded data of a string of `type`.
void FlexWriteString(ByteWriter& writer, FlexType type, ByteSpan units);
// An image; without data, a type image.
MessageBuffer FlexMakeImage(ByteSpan descriptor, ByteSpan data);

// Gives `view` a type entry and data, and keeps its prefix entries. An unbound view becomes a root.
// An element must keep its type, and gives E_FAIL.
HRESULT FlexStore(FlexView& view, ByteSpan type_entry, ByteSpan data);
// The same for a type that is no container. An element may be given the type that it has.
HRESULT FlexStore(FlexView& view, FlexType type, ByteSpan data);
HRESULT FlexStoreString(FlexView& view, FlexType type, ByteSpan units);
// The empty value of `type`, or E_FAIL if it has none.
HRESULT FlexStoreEmpty(FlexView& view, FlexType type);

}  // namespace jxhist
