#pragma once

#include <cstdint>
#include <string>

#include "values/byte_reader.h"

namespace keldrin {

// What a writer says about a trace. `mask` has the bits of TraceInfo. The server only keeps these.
struct Attributes {
  std::uint32_t mask = 0;
  std::uint64_t quantum_bits = 0;  // of a double, which SQLite would not keep if it were a NaN
  std::uint64_t header_attr = 0;
  std::uint8_t time_type = 0;
};

// A trace as a request describes it. The name is empty if the mask lacks it.
struct AttributeBlock {
  static AttributeBlock Read(jxhist::ByteReader& reader);

  Attributes attributes;
  std::u16string name;
};

}  // namespace keldrin
