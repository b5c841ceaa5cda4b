#pragma once

#include <string>
#include <string_view>

#include "server/store.h"
#include "server/traces/trace_table.h"

namespace keldrin {

// The TraceName::Key of a name. Refuses an invalid name, whose key could be that of a valid one.
std::u16string KeyOfValidName(std::u16string_view name);

// Refuses a trace that is not stored.
TraceId RequireTrace(Store& store, std::u16string_view key);

}  // namespace keldrin
