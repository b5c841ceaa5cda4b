#pragma once

#include <cstdint>

#include "jxhist/api.h"
#include "jxhist/astring.h"
#include "jxhist/var_data.h"

namespace jxhist {

struct SIMap;

/// A table of records with named fields: the form of administration requests, of their replies and
/// of progress reports. It wraps a vector of rows:
///
///     row 0      table name   name of field 0   name of field 1   ...
///     row i + 1  unused       record i's field 0, field 1, ...
///
/// Records and fields count from 0, and field names match exactly, case included. Copies are
/// independent of each other. One table is used by one thread at a time.
class JXHIST_API NamedTable {
 public:
  /// A table without fields or records.
  explicit NamedTable(const AString& table_name);
  /// Wraps what GetTable returned. Any value other than a vector gives a table without a name.
  explicit NamedTable(const VarData& table);

  /// A change to the copy does not show in `other`.
  NamedTable(const NamedTable& other);
  NamedTable& operator=(NamedTable other) noexcept;
  ~NamedTable();

  /// Renames the table.
  void SetHeader(const AString& table_name);

  /// The field's index. A field that is new is added after the others.
  std::int32_t AddColumn(const AString& field_name);
  /// The field's index, or -1.
  std::int32_t FindColumn(const AString& field_name) const;

  /// The table grows as needed, with empty values in the gaps. An index that no table can have,
  /// such as FindColumn's -1, throws std::length_error.
  void SetValue(std::uint32_t record, std::uint32_t field, VarData value);
  /// The same by name. A field that is new is added.
  void SetNamedValue(std::uint32_t record, const AString& field_name, VarData value);

  /// A copy of the value, or the empty value if there is no such record or field.
  VarData GetValue(std::uint32_t record, std::uint32_t field) const;
  /// The same by name.
  VarData GetNamedValue(std::uint32_t record, const AString& field_name) const;

  /// The number of records.
  std::uint32_t RowCount() const;

  /// A copy of all the rows, the header among them.
  VarData GetTable() const { return table_; }

 private:
  NamedTable();

  VarData table_;
  SIMap* fields_;
};

}  // namespace jxhist
