#include "sessions/trace_list.h"

#include <cstddef>

#include "values/packed_string.h"

namespace jxhist {

// u32 count | count x (u32 trace id | packed name)
std::vector<ListedTrace> ReadTraceList(ByteReader& body) {
  constexpr std::size_t kMinEntrySize = sizeof(std::uint32_t) + PackedString::kMinSize;
  std::vector<ListedTrace> traces(body.ReadCount<std::uint32_t>(kMinEntrySize));
  for (ListedTrace& trace : traces) {
    trace.id = body.Read<std::uint32_t>();
    trace.name = PackedString::Read(body).ToWide();
  }
  return traces;
}

}  // namespace jxhist
