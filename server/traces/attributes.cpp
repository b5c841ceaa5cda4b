#include "server/traces/attributes.h"

#include "jxhist/trace_info.h"
#include "values/packed_string.h"

namespace keldrin {

using jxhist::TraceInfo;

// u32 mask, then those that it names of: f64 quantum | u64 header attribute | name | u8 time type
AttributeBlock AttributeBlock::Read(jxhist::ByteReader& reader) {
  AttributeBlock block;
  Attributes& attributes = block.attributes;
  attributes.mask = reader.Read<std::uint32_t>();
  const auto has = [&](std::uint32_t bit) { return (attributes.mask & bit) != 0; };
  if (has(TraceInfo::kQuantum)) attributes.quantum_bits = reader.Read<std::uint64_t>();
  if (has(TraceInfo::kHeaderAttr)) attributes.header_attr = reader.Read<std::uint64_t>();
  if (has(TraceInfo::kName)) block.name = jxhist::PackedString::Read(reader).ToWide();
  if (has(TraceInfo::kTimeType)) attributes.time_type = reader.Read<std::uint8_t>();
  return block;
}

}  // namespace keldrin
