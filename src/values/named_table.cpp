/*
 * Keeps a table in a VarData vector of rows, with a string map beside it that finds a field's
 * index from its name. Row 0 is the header: the table name in column 0, the field names from
 * column 1 on. Callers count records and fields from 0, so record 0, field 0 lies in row 1, column
 * 1. The map has to agree with the header for the named methods to find the right column.
 */
#include "jxhist/named_table.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "values/jxdynam/string_map.h"

namespace jxhist {
namespace {

constexpr std::uint32_t kHeaderRow = 0;
constexpr std::uint32_t kNameColumn = 0;
constexpr std::uint32_t kFirstRecordRow = 1;
constexpr std::uint32_t kFirstFieldColumn = 1;

// The highest index would wrap round to the header row or the name column.
bool IsAddressable(std::uint32_t record, std::uint32_t field) {
  return std::max(record, field) < std::numeric_limits<std::uint32_t>::max();
}

std::int32_t FieldOf(std::uint32_t column) {
  return static_cast<std::int32_t>(column - kFirstFieldColumn);
}

}  // namespace

// The other constructors delegate to this one, so that the map is freed if they throw.
NamedTable::NamedTable() : fields_(SIMapCreate()) {}

NamedTable::NamedTable(const AString& table_name) : NamedTable() { SetHeader(table_name); }

NamedTable::NamedTable(const VarData& table) : NamedTable() {
  if (table.tag() != VarTag::kVector) return;
  table_ = table;
  const VarData header = table_.GetElement(kHeaderRow);
  for (std::uint32_t column = kFirstFieldColumn; column < header.GetCount(); ++column) {
    const VarData cell = header.GetElement(column);
    const char* text = nullptr;
    // A column without a text for its name stays unmapped but keeps its place: the names "a", "",
    // "b" give the fields 0 and 2.
    if (!cell.GetAnsiString(&text) || *text == '\0') continue;
    const AString name = text;
    SIMapInsert(fields_, &name, FieldOf(column));
  }
}

// The map is copied because each table destroys its own.
NamedTable::NamedTable(const NamedTable& other)
    : table_(other.table_), fields_(SIMapCopy(other.fields_)) {}

// `other` already belongs to this call, so a failure to copy leaves this table as it was. The old
// map goes when `other` is destroyed.
NamedTable& NamedTable::operator=(NamedTable other) noexcept {
  table_.Swap(other.table_);
  std::swap(fields_, other.fields_);
  return *this;
}

NamedTable::~NamedTable() { SIMapDestroy(fields_); }

void NamedTable::SetHeader(const AString& table_name) {
  table_.SetElementAt(kHeaderRow, kNameColumn, VarData(table_name.c_str()));
}

std::int32_t NamedTable::AddColumn(const AString& field_name) {
  if (const std::int32_t field = FindColumn(field_name); field != kNotMapped) return field;
  // A table without a name still keeps the place for one.
  const std::uint32_t column =
      std::max(table_.GetElement(kHeaderRow).GetCount(), kFirstFieldColumn);
  table_.SetElementAt(kHeaderRow, column, VarData(field_name.c_str()));
  // Comes after the header cell is written, so a throw there leaves no name in the map without a
  // column.
  SIMapInsert(fields_, &field_name, FieldOf(column));
  return FieldOf(column);
}

std::int32_t NamedTable::FindColumn(const AString& field_name) const {
  return SIMapFind(fields_, &field_name);
}

void NamedTable::SetValue(std::uint32_t record, std::uint32_t field, VarData value) {
  if (!IsAddressable(record, field)) throw std::length_error("table too large");
  table_.SetElementAt(kFirstRecordRow + record, kFirstFieldColumn + field, std::move(value));
}

// A new name gets a column here, whereas GetNamedValue only looks it up.
void NamedTable::SetNamedValue(std::uint32_t record, const AString& field_name, VarData value) {
  SetValue(record, static_cast<std::uint32_t>(AddColumn(field_name)), std::move(value));
}

// Gives an empty value for an index that SetValue would refuse.
VarData NamedTable::GetValue(std::uint32_t record, std::uint32_t field) const {
  if (!IsAddressable(record, field)) return {};
  return table_.GetElement(kFirstRecordRow + record, kFirstFieldColumn + field);
}

VarData NamedTable::GetNamedValue(std::uint32_t record, const AString& field_name) const {
  const std::int32_t field = FindColumn(field_name);
  return field != kNotMapped ? GetValue(record, static_cast<std::uint32_t>(field)) : VarData();
}

std::uint32_t NamedTable::RowCount() const {
  // The maximum keeps a table without even a header from wrapping below zero: 0 rows give 0
  // records, 4 rows give 3.
  return std::max(table_.GetCount(), kFirstRecordRow) - kFirstRecordRow;
}

}  // namespace jxhist
