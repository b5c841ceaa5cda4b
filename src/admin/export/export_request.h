#pragma once

#include <string>
#include <vector>

#include "admin/editor/session_trace.h"
#include "admin/editor/tables.h"
#include "values/time_conversion.h"

namespace jxhist {

// "No time" is an open end.
struct ExportRange {
  QueryRange ToQueryRange() const;

  SecondsFraction start;
  SecondsFraction end;
};

// What the requests of all the trace exports have in common.
struct ExportRequest {
  // Throws what gives E_INVALIDARG unless `table` is of the type `type_name`, asks for at least one
  // trace, names as many as it asks for, and has no field of a wrong type.
  static ExportRequest Read(const NamedTable* table, const char* type_name);

  // For the exceptions of the export's preparation.
  std::string place;
  std::string destination;
  std::vector<std::u16string> traces;
  ExportRange range;
};

// TableFields::Text, in the default encoding.
std::string NarrowTextField(const TableFields& fields, const char* field);

}  // namespace jxhist
