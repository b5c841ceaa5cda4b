#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/critical_section.h"
#include "server/database.h"
#include "server/folder_lock.h"
#include "server/handle_source.h"
#include "server/open_databases.h"

namespace keldrin {

class Connection;

// The databases of a data folder, and the handles that clients have to them. Any thread may use it.
class Catalog {
 public:
  enum class IfMissing { kCreate, kRefuse };

  // A client shares a database handle between its sockets, so a handle outlives the connection that
  // opened it. Of such orphans, the most recently used are kept.
  static constexpr std::size_t kMaxOrphans = 1024;

  // Creates the folder if it is missing. Throws at once if another server has it. A database that
  // nobody uses stays open for `keep_unused`.
  Catalog(const std::filesystem::path& folder, std::chrono::milliseconds keep_unused);
  ~Catalog();

  // The one Database of that name, in any case. It stays open for as long as somebody holds it.
  std::shared_ptr<Database> Open(std::u16string_view name, IfMissing if_missing);

  // For a database that was emptied: its file goes once nobody holds it, unless somebody has stored
  // something in it by then.
  void RemoveWhenUnused(std::shared_ptr<Database> database) {
    databases_.RemoveWhenUnused(std::move(database));
  }

  Handle NewHandle() { return handle_source_.Next(); }

  Handle AddHandle(std::shared_ptr<Database> database, const Connection& opener);
  // Refuses a handle that is not open.
  std::shared_ptr<Database> Find(Handle handle);
  // Ignores a handle that is not open.
  void Release(Handle handle);
  void OrphanHandlesOf(const Connection& opener);

 private:
  struct Entry {
    std::shared_ptr<Database> database;
    const Connection* opener = nullptr;  // null for an orphan
    std::uint64_t last_use = 0;
  };

  const std::filesystem::path folder_;
  // Comes before every file of the folder is opened, and goes after the last is closed.
  const FolderLock folder_lock_;
  HandleSource handle_source_;
  OpenDatabases databases_;

  jxhist::CriticalSection handles_lock_;
  std::map<Handle, Entry> handles_ GUARDED_BY(handles_lock_);
  std::uint64_t uses_ GUARDED_BY(handles_lock_) = 0;
};

}  // namespace keldrin
