/*
 * Opens a database and creates whichever of its tables are missing, all in one transaction, so a
 * failure part way leaves none of them behind.
 */
#include "server/database.h"

#include <utility>

#include "server/events/event_table.h"
#include "server/traces/page_store.h"
#include "server/traces/trace_table.h"

namespace keldrin {

Database::Database(std::u16string name, std::filesystem::path file)
    : name_(std::move(name)), file_(std::move(file)), store_(file_) {
  Transaction transaction(*this);
  CreateTraceTable(store_);
  PageStore::CreateTables(store_);
  CreateEventTable(store_);
  transaction.Commit();
}

}  // namespace keldrin
