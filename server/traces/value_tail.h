#pragma once

#include <cstdint>

#include "server/traces/page.h"
#include "values/byte_reader.h"
#include "values/byte_writer.h"

namespace keldrin {

// A writer's word that its last value still holds at some time. It is no part of any page.
struct ValueTail {
  enum class Kind : std::uint8_t { kNumber = 3, kBoolean = 4, kNone = 5, kMark = 6 };

  // Fails the reader if the kind is unknown.
  static ValueTail Read(jxhist::ByteReader& reader);
  // The f64 of a number, the u8 of a boolean, and nothing for the other kinds.
  void WriteValue(jxhist::ByteWriter& writer) const;

  Kind kind = Kind::kNone;
  std::uint8_t flags = 0;
  Time time = 0;
  std::uint32_t quality = 0;
  std::uint64_t value_bits = 0;
};

}  // namespace keldrin
