// The binary form of a value, read both as the full and as the compact one, and what can be done
// with the value afterwards.

#include <algorithm>

#include "fuzz/support/target.h"
#include "jxhist/named_table.h"
#include "jxhist/var_data.h"

namespace jxhist::fuzz {
namespace {

constexpr VarTag kTargets[] = {VarTag::kBool,          VarTag::kNumber,  VarTag::kAnsiString,
                               VarTag::kUnicodeString, VarTag::kAbsTime, VarTag::kAbsTimeNumber,
                               VarTag::kDictionary,    VarTag::kBlob};

// Throws DeserializationErrorException for bytes that hold no value. `used` is not compared with
// the size, so this function does not object to bytes left over.
VarData Read(ByteSpan bytes, bool compact) {
  std::uint32_t used = 0;
  return VarData::DeserializeFrom(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &used,
                                  compact);
}

MessageBuffer Write(const VarData& value, bool compact) {
  MessageBuffer bytes;
  value.SerializeTo(bytes, compact);
  Check(bytes.Size() == value.SerializedSize(compact));
  return bytes;
}

void Convert(const VarData& value) {
  value.ToI64();
  for (const VarTag target : kTargets) {
    if (target == value.tag()) continue;
    // Each conversion starts from a fresh copy, so none builds on the result of another.
    VarData copy = value;
    copy.ChangeType(target);
    Check(copy.tag() == target);
  }
  if (value.tag() != VarTag::kVector) return;
  // Goes down into nested vectors, so the depth of the recursion follows the input.
  for (std::uint32_t i = 0; i < value.GetCount(); ++i) Convert(value.GetElement(i));
}

void UseAsTable(const VarData& value) {
  NamedTable table(value);
  for (std::uint32_t row = 0; row < table.RowCount(); ++row) table.GetNamedValue(row, "Traces");
  // Runs whatever the value was, even if the table has no rows.
  table.SetNamedValue(0, "Traces", value);
}

}  // namespace

void Fuzz(ByteSpan input) {
  for (const bool compact : {false, true}) {
    VarData value;
    try {
      value = Read(input, compact);
    } catch (const DeserializationErrorException&) {
      continue;
    }
    const MessageBuffer written = Write(value, compact);
    // Outside the try block on purpose of the check: if the library cannot read what it wrote
    // itself, the exception ends the process.
    const VarData again = Read(written.Bytes(), compact);
    // Compares the two writings and not the input, which may encode the same value in another way.
    Check(std::ranges::equal(Write(again, compact).Bytes(), written.Bytes()));
    value.Compare(again);
    Convert(value);
    UseAsTable(value);
  }
}

}  // namespace jxhist::fuzz
