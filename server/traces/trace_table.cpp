#include "server/traces/trace_table.h"

#include "values/trace_name.h"

namespace keldrin {

using jxhist::TraceName;

std::u16string TraceKey(std::u16string_view name) {
  // Every name gets the same computer, so that the rest is still parsed as a part of a full name.
  constexpr std::u16string_view kRoot = u"\\\\";
  const std::size_t computer_end = kRoot.size() + TraceName::GetComputer(name).value().size();
  return TraceName::Key(std::u16string(u"\\\\_").append(name.substr(computer_end)));
}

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

std::optional<TraceId> FindTrace(Store& store, std::u16string_view key) {
  Rows rows = store.Query("SELECT id FROM traces WHERE key = ?", key);
  if (!rows.Next()) return std::nullopt;
  return rows.Integer(0);
}

void StoreTrace(Store& store, std::u16string_view name, const Attributes& attributes) {
  // An upsert would use up an id each time.
  const std::u16string key = TraceKey(name);
  const auto& [mask, quantum_bits, header_attr, time_type] = attributes;
  const int updated = store.Run(
      "UPDATE traces SET mask = ?, quantum_bits = ?, header_attr = ?, time_type = ? WHERE key = ?",
      mask, quantum_bits, header_attr, time_type, key);
  if (updated != 0) return;
  store.Run(
      "INSERT INTO traces (key, name, mask, quantum_bits, header_attr, time_type) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      key, name, mask, quantum_bits, header_attr, time_type);
}

}  // namespace keldrin
