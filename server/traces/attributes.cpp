/*
 * Converts an AttributeBlock from and to its bytes, in which the mask comes first and decides
 * which fields follow. Read and Write must test the same bits in the same order, or one field
 * would be taken for another.
 */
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
  // A field that the mask lacks takes no bytes and keeps its default: with kTimeType alone, the
  // block is 4 + 1 = 5 bytes.
  if (attributes.Has(TraceInfo::kQuantum)) attributes.quantum_bits = reader.Read<std::uint64_t>();
  if (attributes.Has(TraceInfo::kHeaderAttr)) attributes.header_attr = reader.Read<std::uint64_t>();
  if (attributes.Has(TraceInfo::kName)) block.name = jxhist::PackedString::Read(reader).ToWide();
  if (attributes.Has(TraceInfo::kTimeType)) attributes.time_type = reader.Read<std::uint8_t>();
  return block;
}

void AttributeBlock::Write(jxhist::ByteWriter writer) const {
  // The mask goes out whole, including any bits that are not tested below.
  writer.Write(attributes.mask);
  if (attributes.Has(TraceInfo::kQuantum)) writer.Write(attributes.quantum_bits);
  if (attributes.Has(TraceInfo::kHeaderAttr)) writer.Write(attributes.header_attr);
  if (attributes.Has(TraceInfo::kName)) jxhist::PackedString(name).AppendTo(writer.buffer());
  if (attributes.Has(TraceInfo::kTimeType)) writer.Write(attributes.time_type);
}

}  // namespace keldrin
