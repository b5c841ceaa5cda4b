#include "server/traces/trace_table.h"

#include "values/trace_name.h"

namespace keldrin {

void CreateTraceTable(Store& store) {
  store.RunScript(R"(
    CREATE TABLE IF NOT EXISTS traces (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      key TEXT NOT NULL UNIQUE,
      name TEXT NOT NULL,
      mask INTEGER NOT NULL,
      quantum_bits INTEGER NOT NULL,
      header_attr INTEGER NOT NULL,
      time_type INTEGER NOT NULL
    );
  )");
}

std::vector<TraceEntry> ListTraces(Store& store) {
  std::vector<TraceEntry> traces;
  for (Rows rows = store.Query("SELECT id, name FROM traces ORDER BY id"); rows.Next();) {
    traces.push_back({rows.Integer(0), rows.Text(1)});
  }
  return traces;
}

std::optional<TraceId> FindTrace(Store& store, std::u16string_view key) {
  Rows rows = store.Query("SELECT id FROM traces WHERE key = ?", key);
  if (!rows.Next()) return std::nullopt;
  return rows.Integer(0);
}

std::optional<AttributeBlock> DescribeTrace(Store& store, std::u16string_view key) {
  Rows rows = store.Query(
      "SELECT mask, quantum_bits, header_attr, time_type, name FROM traces WHERE key = ?", key);
  if (!rows.Next()) return std::nullopt;
  return AttributeBlock{.attributes = {.mask = rows.Integer<std::uint32_t>(0),
                                       .quantum_bits = rows.Integer<std::uint64_t>(1),
                                       .header_attr = rows.Integer<std::uint64_t>(2),
                                       .time_type = rows.Integer<std::uint8_t>(3)},
                        .name = rows.Text(4)};
}

TraceId AddTrace(Store& store, const AttributeBlock& description) {
  const auto& [mask, quantum_bits, header_attr, time_type] = description.attributes;
  return store.Insert(
      "INSERT INTO traces (key, name, mask, quantum_bits, header_attr, time_type) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      jxhist::TraceName::Key(description.name), description.name, mask, quantum_bits, header_attr,
      time_type);
}

void SetAttributes(Store& store, std::u16string_view key, const Attributes& attributes) {
  const auto& [mask, quantum_bits, header_attr, time_type] = attributes;
  store.Run(
      "UPDATE traces SET mask = ?, quantum_bits = ?, header_attr = ?, time_type = ? WHERE key = ?",
      mask, quantum_bits, header_attr, time_type, key);
}

void RenameTrace(Store& store, TraceId trace, std::u16string_view name) {
  store.Run("UPDATE traces SET key = ?, name = ? WHERE id = ?", jxhist::TraceName::Key(name), name,
            trace);
}

void RemoveTrace(Store& store, TraceId trace) {
  store.Run("DELETE FROM traces WHERE id = ?", trace);
}

}  // namespace keldrin
