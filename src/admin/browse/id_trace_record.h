#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "jxhist/var_data.h"
#include "values/time_conversion.h"

namespace jxhist {

// What an ID trace says about one unit of work, such as a batch.
struct IDTraceRecord {
  SecondsFraction start;
  SecondsFraction end;
  // From the first value that has one.
  std::u16string batch_id;
  // From the first value.
  std::vector<std::u16string> trace_names;
  bool trace_names_read = false;
};

// By log ID.
using IDTraceMap = std::map<std::uint64_t, IDTraceRecord>;

// Takes one value of an ID trace into `ids`. One that is no byte string or has no log ID is
// skipped; one that is malformed otherwise throws Exception.
void ReadIDTraces(const VarData& value, std::uint64_t time, IDTraceMap& ids);

}  // namespace jxhist
