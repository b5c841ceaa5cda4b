/*
 * Tells a table's type and reads its cells as C++ values. The typed readers share one rule: a
 * value that is not of the wanted type must be empty, and gives the default, or else
 * RequireMissing throws.
 */
#include "admin/editor/tables.h"

#include "values/jxdynam/formats.h"

namespace jxhist {
namespace {

void RequireMissing(const VarData& value) { value.CheckType(VarTag::kEmpty); }

}  // namespace

bool HasFormat(const NamedTable* table, const char* format) {
  if (table == nullptr) return false;
  const VarData rows = table->GetTable();
  return VDTCheckFormat(format, &rows);
}

VarData TableFields::Value(const char* field, std::uint32_t record) const {
  return table_.GetNamedValue(record, field);
}

// The pointer outlives the local `value` because `table_` holds the same text.
const char16_t* TableFields::Text(const char* field, std::uint32_t record) const {
  const VarData value = Value(field, record);
  const char16_t* text = u"";
  if (!value.GetUnicodeString(&text)) RequireMissing(value);
  return text;
}

std::uint64_t TableFields::Time(const char* field, std::uint32_t record) const {
  const VarData value = Value(field, record);
  std::uint64_t time = 0;
  if (!value.GetTime(&time)) RequireMissing(value);
  return time;
}

double TableFields::Number(const char* field) const {
  const VarData value = Value(field);
  const VarTag tag = value.tag();
  // An empty value passes RequireMissing and then converts to 0.
  if (tag != VarTag::kNumber && tag != VarTag::kInteger && tag != VarTag::kBool) {
    RequireMissing(value);
  }
  return value.ToDouble();
}

}  // namespace jxhist
