#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "platform/critical_section.h"
#include "server/attachments.h"
#include "server/checkpointer.h"
#include "server/snapshot.h"
#include "server/store.h"

namespace keldrin {

// An open database. Its file and its state are reached only through a DatabaseLock.
class Database {
 public:
  // Creates the file and the tables that are missing.
  Database(std::u16string name, std::filesystem::path file);

  // As the client that opened it spelled it.
  const std::u16string& name() const { return name_; }
  const std::filesystem::path& file() const { return file_; }

  // Has the log move into the file in the background soon, however little it holds. Any thread may
  // call it, without a DatabaseLock.
  void CheckpointSoon() { checkpointer_.RunSoon(); }

  // What the file holds at this moment, for a reader on any thread, without a DatabaseLock. It is
  // let go of before the database closes.
  std::unique_ptr<Snapshot> TakeSnapshot() {
    return std::make_unique<Snapshot>(file_, checkpointer_);
  }

 private:
  friend class DatabaseLock;

  const std::u16string name_;
  const std::filesystem::path file_;
  jxhist::CriticalSection lock_;
  Store store_;
  Checkpointer checkpointer_{store_, file_};
  Attachments state_;
};

// Sole use of a database until the end of the scope. A thread may nest these for one database, but
// never holds those of two databases, and never waits for the network under one.
class DatabaseLock {
 public:
  explicit DatabaseLock(Database& database) : database_(database), lock_(database.lock_) {}

  Store& store() const { return database_.store_; }
  // Store::Checkpoint, once the checkpoint that runs in the background has ended.
  void Checkpoint() const {
    database_.checkpointer_.RunAlone([this] { store().Checkpoint(); });
  }

  // The database's one T, which lives in memory for as long as the database is open.
  template <typename T>
  T& state() const {
    return database_.state_.Get<T>();
  }

 private:
  Database& database_;
  std::scoped_lock<jxhist::CriticalSection> lock_;
};

// A lock under which changes to the store are undone unless they are committed. The lock outlasts
// the commit, so that state can be updated and messages sent in the order of the commits.
class Transaction : public DatabaseLock {
 public:
  explicit Transaction(Database& database) : DatabaseLock(database) { store().Run("BEGIN"); }
  ~Transaction() { store().RollBack(); }

  void Commit() { store().Run("COMMIT"); }
};

}  // namespace keldrin
