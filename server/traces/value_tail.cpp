#include "server/traces/value_tail.h"

namespace keldrin {

// u8 kind, then unless that is kNone: u8 flags | u64 time | u32 quality | value
ValueTail ValueTail::Read(jxhist::ByteReader& reader) {
  ValueTail tail{.kind = reader.Read<Kind>()};
  if (tail.kind == Kind::kNone) return tail;
  tail.flags = reader.Read<std::uint8_t>();
  tail.time = reader.Read<Time>();
  tail.quality = reader.Read<std::uint32_t>();
  if (tail.kind == Kind::kNumber) {
    tail.value_bits = reader.Read<std::uint64_t>();
  } else if (tail.kind == Kind::kBoolean) {
    tail.value_bits = reader.Read<std::uint8_t>();
  } else if (tail.kind != Kind::kMark) {
    reader.Fail();
  }
  return tail;
}

void ValueTail::WriteValue(jxhist::ByteWriter& writer) const {
  if (kind == Kind::kNumber) writer.Write(value_bits);
  if (kind == Kind::kBoolean) writer.Write(static_cast<std::uint8_t>(value_bits));
}

}  // namespace keldrin
