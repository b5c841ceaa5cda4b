#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/store.h"
#include "server/traces/attributes.h"

// The table `traces`, which has a row for each trace that a writer has opened. A trace is known
// by its `key`, which is the TraceName::Key of its name.
namespace keldrin {

// Names a stored trace within its database, and is not given to another after it is deleted.
using TraceId = std::int64_t;

struct TraceEntry {
  TraceId id = 0;
  std::u16string name;
};

void CreateTraceTable(Store& store);

// In the order in which they were added.
std::vector<TraceEntry> ListTraces(Store& store);
std::optional<TraceId> FindTrace(Store& store, std::u16string_view key);
std::optional<AttributeBlock> DescribeTrace(Store& store, std::u16string_view key);

// The trace keeps the spelling of its name that it is added with.
TraceId AddTrace(Store& store, const AttributeBlock& description);
// Replaces all of them, as a writer does with its own.
void SetAttributes(Store& store, std::u16string_view key, const Attributes& attributes);

void RenameTrace(Store& store, TraceId trace, std::u16string_view name);
// The trace has no pages.
void RemoveTrace(Store& store, TraceId trace);

}  // namespace keldrin
