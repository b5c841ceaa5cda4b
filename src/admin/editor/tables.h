#pragma once

#include <cstdint>

#include "jxhist/named_table.h"

namespace jxhist {

// Whether `table` is of the registered type `format`. A null table is of none.
bool HasFormat(const NamedTable* table, const char* format);

// Reads the fields of a table by type. A field that is missing reads as empty, zero or false.
class TableFields {
 public:
  explicit TableFields(const NamedTable& table) : table_(table) {}

  VarData Value(const char* field, std::uint32_t record = 0) const;

  // These three throw TypeErrorException, which an interface method returns as E_INVALIDARG, for a
  // value of another type.

  // A wide text. It is never null, and lasts as long as this object.
  const char16_t* Text(const char* field, std::uint32_t record = 0) const;
  // The 64 bits of a time value.
  std::uint64_t Time(const char* field, std::uint32_t record = 0) const;
  // A double, an integer or a truth value.
  double Number(const char* field) const;

  // These three take a value of any type.

  // Empty unless it is a wide text.
  const char16_t* TextOrEmpty(const char* field) const {
    return Value(field).tag() == VarTag::kUnicodeString ? Text(field) : u"";
  }
  // The low 32 bits of the whole part.
  std::int32_t Integer(const char* field) const {
    return static_cast<std::int32_t>(Value(field).ToI64());
  }
  bool Bool(const char* field) const { return Value(field).ToBool(); }

 private:
  // Shares its values with the original, and keeps them whatever becomes of that.
  NamedTable table_;
};

}  // namespace jxhist
