#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/store.h"
#include "server/traces/attributes.h"

// The table `traces`, which has a row for each trace that a writer has opened.
namespace keldrin {

// Names a stored trace within its database, and is not given to another after it is deleted.
using TraceId = std::int64_t;

// What identifies the trace with this valid name: its process and path, as TraceName compares them.
// The computer is left out, since one server goes by many names and may move to another port.
std::u16string TraceKey(std::u16string_view name);

void CreateTraceTable(Store& store);

std::optional<TraceId> FindTrace(Store& store, std::u16string_view key);

// Adds the trace, or replaces its attributes. It keeps the name that it was added with.
void StoreTrace(Store& store, std::u16string_view name, const Attributes& attributes);

}  // namespace keldrin
