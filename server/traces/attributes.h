#pragma once

#include <cstdint>
#include <string>

#include "values/byte_reader.h"
#include "values/byte_writer.h"

namespace keldrin {

// What a writer says about a trace. `mask` has the bits of TraceInfo. The server only keeps these.
struct Attributes {
  bool Has(std::uint32_t bit) const { return (mask & bit) != 0; }

  std::uint32_t mask = 0;
  std::uint64_t quantum_bits = 0;  // of a double, which SQLite would not keep if it were a NaN
  std::uint64_t header_attr = 0;
  std::uint8_t time_type = 0;
};

// A trace as a message describes it. The name is empty if the mask lacks it.
struct AttributeBlock {
  static AttributeBlock Read(jxhist::ByteReader& reader);
  void Write(jxhist::ByteWriter writer) const;

  Attributes attributes;
  std::u16string name;
};

}  // namespace keldrin
