#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "values/message_buffer.h"

namespace keldrin {

// The text of a statement. It is a constant, so no outside input can become part of it.
class Sql {
 public:
  consteval Sql(const char* text) : text_(text) {}
  const char* text() const { return text_; }

 private:
  const char* text_;
};

// A running statement, which is reset for its next use when this goes.
class Rows {
 public:
  // Whether the statement copies the bytes that are bound to it, or only points at them, which is
  // for values that outlive the Rows.
  enum class Bytes { kCopied, kBorrowed };

  template <typename... Values>
  explicit Rows(SQLite::Statement& statement, const Values&... values)
      : Rows(Bytes::kCopied, statement, values...) {}
  template <typename... Values>
  Rows(Bytes bytes, SQLite::Statement& statement, const Values&... values)
      : statement_(statement), bytes_(bytes) {
    [[maybe_unused]] int index = 0;
    (Bind(++index, values), ...);
  }
  ~Rows();

  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;

  // Moves to the first row, or the next. False if there is none.
  bool Next() { return statement_.executeStep(); }

  bool IsNull(int column) const { return statement_.isColumnNull(column); }
  template <std::integral T = std::int64_t>
  T Integer(int column) const {
    return static_cast<T>(statement_.getColumn(column).getInt64());
  }
  std::u16string Text(int column) const;
  // Valid until the next row.
  jxhist::ByteSpan Blob(int column) const;

 private:
  // An unsigned 64-bit value keeps its bits, and so is negative in SQL from 2^63 on.
  template <std::integral T>
  void Bind(int index, T value) {
    statement_.bind(index, static_cast<std::int64_t>(value));
  }
  void Bind(int index, double value) { statement_.bind(index, value); }
  void Bind(int index, std::u16string_view text);
  void Bind(int index, jxhist::ByteSpan blob);
  template <typename T>
  void Bind(int index, const std::optional<T>& value) {
    value ? Bind(index, *value) : statement_.bind(index);
  }

  SQLite::Statement& statement_;
  const Bytes bytes_;
};

// One SQLite file, used by one thread at a time. What is committed survives the death of the
// process. Every failure throws SQLite::Exception.
class Store {
 public:
  // Creates the file if it is missing.
  explicit Store(const std::filesystem::path& file);

  // Bounds the memory of the caches of all the process's files together, from now on, besides the
  // bound of each file's own. Any thread may call it, as often as it likes: the bound is the same.
  static void BoundAllCaches();

  // Reads what is committed to the file at this moment, whatever is written to it afterwards.
  static std::unique_ptr<Store> Snapshot(const std::filesystem::path& file);

  // Runs statements that have no parameters and are not worth keeping prepared.
  void RunScript(Sql script) { file_.exec(script.text()); }

  // `values` are bound to the parameters in order: integers, doubles, wide texts, byte spans and
  // optionals of these. A statement is prepared once, so it has only one Rows at a time.
  template <typename... Values>
  Rows Query(Sql sql, const Values&... values) {
    return Rows(Prepare(sql), values...);
  }

  // The result of a statement that has one row and one column.
  std::int64_t QueryInteger(Sql sql);

  // Runs a statement to its end, and returns the number of rows that it changed.
  template <typename... Values>
  int Run(Sql sql, const Values&... values) {
    // The values outlive the statement's run, so a page of records is not copied to be stored.
    for (Rows rows(Rows::Bytes::kBorrowed, Prepare(sql), values...); rows.Next();) {
    }
    return file_.getChanges();
  }

  // Runs an INSERT, and returns the id of the new row.
  template <typename... Values>
  std::int64_t Insert(Sql sql, const Values&... values) {
    Run(sql, values...);
    return file_.getLastInsertRowid();
  }

  // Undoes the open transaction, if there is one.
  void RollBack() noexcept;

  // Deletes the rows of every table, within a transaction. Ids that AUTOINCREMENT gave stay used.
  void Clear();
  bool IsEmpty();

  // Moves what is committed from the log into the file, which then has its true size and is safe
  // from a power cut. It leaves for later whatever it would have to wait for a reader for.
  void Checkpoint();

  // After each commit, `after_commit` is told how many pages the log holds, and decides when they
  // move into the file: the commit no longer does. It runs under the lock of the committing thread,
  // so it must not wait. An empty one gives the checkpoints back to the commits.
  using CommitObserver = std::function<void(int log_pages)>;
  void ObserveCommits(CommitObserver after_commit);

  // How far a checkpoint got, in pages of the log.
  struct LogProgress {
    int pages = 0;
    int moved = 0;
  };
  // Moves into the file as much of the log as it can without waiting for readers or writers. Throws
  // if another connection is running a checkpoint.
  LogProgress CheckpointPassively();

 private:
  Store(const std::filesystem::path& file, int open_flags);

  SQLite::Statement& Prepare(Sql sql);
  std::vector<std::string> QuotedTableNames();

  SQLite::Database file_;
  std::map<const char*, SQLite::Statement> statements_;  // by the address of their text
  CommitObserver after_commit_;
};

}  // namespace keldrin
