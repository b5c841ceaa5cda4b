#include "server/admin/named_trace.h"

#include <optional>

#include "server/refusal.h"
#include "values/trace_name.h"

namespace keldrin {

std::u16string KeyOfValidName(std::u16string_view name) {
  const HRESULT result = jxhist::TraceName::Validate(name);
  Require(!jxhist::Failed(result), result);
  return jxhist::TraceName::Key(name);
}

TraceId RequireTrace(Store& store, std::u16string_view key) {
  const std::optional<TraceId> trace = FindTrace(store, key);
  if (!trace) throw Refusal(kNotFound);
  return *trace;
}

}  // namespace keldrin
