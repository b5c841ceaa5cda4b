#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "values/byte_reader.h"

namespace jxhist {

struct ListedTrace {
  std::uint32_t id = 0;
  std::u16string name;
};

// Reads the body of the reply to RequestCode::kTraceNames. One that is short or malformed fails the
// reader, and the list is then of no use.
std::vector<ListedTrace> ReadTraceList(ByteReader& body);

}  // namespace jxhist
