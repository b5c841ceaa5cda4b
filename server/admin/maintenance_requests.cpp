#include "server/admin/maintenance_requests.h"

#include <cstdint>
#include <set>
#include <string>

#include "server/admin/named_trace.h"
#include "server/admin/tables.h"
#include "server/traces/open_trace.h"

namespace keldrin {
namespace {

// A transaction that takes traces away from their names. A writer would go on writing into pages
// that are no longer there, so it refuses to do that to one; readers are told after the commit.
class TraceEdit {
 public:
  explicit TraceEdit(Database& database) : transaction_(database) {}

  const DatabaseLock& lock() const { return transaction_; }
  Store& store() const { return transaction_.store(); }

  // Comes before a change to what the key stands for. False if it has been claimed already.
  bool Claim(const std::u16string& key) {
    RequireNoWriter(transaction_, key);
    return keys_.insert(key).second;
  }

  void Commit() {
    transaction_.Commit();
    for (const std::u16string& key : keys_) InvalidateReaders(transaction_, key);
  }

 private:
  Transaction transaction_;
  std::set<std::u16string> keys_;
};

void Rename(TraceEdit& edit, const std::u16string& old_name, const std::u16string& new_name) {
  const std::u16string old_key = KeyOfValidName(old_name);
  const std::u16string new_key = KeyOfValidName(new_name);
  const TraceId trace = RequireTrace(edit.store(), old_key);
  Require(FindTrace(edit.store(), new_key).value_or(trace) == trace, kNameTaken);
  edit.Claim(old_key);
  edit.Claim(new_key);
  RenameTrace(edit.store(), trace, new_name);
}

void Empty(Database& database) {
  TraceEdit edit(database);
  for (const auto& [key, users] : edit.lock().state<TraceUsersByKey>()) edit.Claim(key);
  edit.store().Clear();
  edit.Commit();
}

std::int64_t FreePages(Store& store) { return store.QueryInteger("PRAGMA freelist_count"); }

}  // namespace

// Request: u32 database handle | "DeleteTracesByURL". Reply: empty.
void HandleDeleteTraces(Request& request) {
  const auto database = request.ReadDatabase();
  const auto names = ListedTraces(ReadTable(request, "DeleteTracesByURL"));

  TraceEdit edit(*database);
  for (const std::u16string& name : names) {
    const std::u16string key = KeyOfValidName(name);
    if (!edit.Claim(key)) continue;
    const TraceId trace = RequireTrace(edit.store(), key);
    PageStore(edit.store(), trace).Clear();
    RemoveTrace(edit.store(), trace);
  }
  edit.Commit();
}

// Request: u32 database handle | "RenameTraces". Reply: empty.
void HandleRenameTraces(Request& request) {
  const auto database = request.ReadDatabase();
  const jxhist::NamedTable table = ReadTable(request, "RenameTraces");

  TraceEdit edit(*database);
  for (std::uint32_t record = 0; record < table.RowCount(); ++record) {
    Rename(edit, TextAt(table, record, "OldName"), TextAt(table, record, "NewName"));
  }
  edit.Commit();
}

// Request: u32 database handle. Reply: empty.
// Handles stay good, and show an empty database: what their holders log from now on is kept.
void HandleDeleteDatabase(Request& request) {
  const auto database = request.ReadDatabase();
  request.EndOfBody();

  Empty(*database);
  request.catalog().RemoveWhenUnused(database);
}

// Request: u32 database handle | u32 most pages to give back. Reply: u32 pages given back.
void HandleCompactStep(Request& request) {
  const auto database = request.ReadDatabase();
  const auto limit = request.body().Read<std::uint32_t>();
  request.EndOfBody();

  Transaction transaction(*database);
  Store& store = transaction.store();
  std::uint32_t count = 0;
  for (; count < limit && FreePages(store) > 0; ++count) store.Run("PRAGMA incremental_vacuum(1)");
  transaction.Commit();
  if (FreePages(store) == 0) transaction.Checkpoint();
  request.reply().Write(count);
}

}  // namespace keldrin
