#include "server/store.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include "server/refusal.h"
#include "values/boundary.h"
#include "values/text.h"

namespace keldrin {
namespace {

// A file may be opened again while its last user is still closing it.
constexpr int kBusyTimeoutMs = 5'000;
// Only one server serves a folder, so its files need no locks that other processes could see. This
// file system takes one exclusive lock for the process, and the connections within it coordinate
// in memory, where the log's index lives too: a read costs no system call for its locks.
constexpr const char* kFileSystem = "unix-excl";
// A commit that leaves the log longer moves it into the file.
constexpr int kAutoCheckpointPages = 4096;

// The first two take effect only on a new file. The records of a full trace page just fill 4 KiB,
// and with pages of that size a small commit writes little.
//
// The cache, in KiB, holds as much as the log may: the pages that a writer has just committed are
// still in memory when a reader asks for them, and so are those that one reader has just read when
// the next reads them. From the file, each page would cost a system call and a copy.
constexpr Sql kSettings = R"(
  PRAGMA page_size = 4096;
  PRAGMA auto_vacuum = INCREMENTAL;
  PRAGMA journal_mode = WAL;
  PRAGMA synchronous = NORMAL;
  PRAGMA foreign_keys = ON;
  PRAGMA cache_size = -65536;
)";

// All that SQLite holds in memory for the process's files, in bytes: two full caches. Past that, a
// file reuses the pages that it has cached rather than add more, so that the memory stays bounded
// however many databases are busy, and those that filled their caches first keep them.
constexpr sqlite3_int64 kAllCachesBytes = sqlite3_int64{128} << 20;

}  // namespace

Rows::~Rows() {
  statement_.tryReset();
  // No binding may point at bytes that are gone.
  if (bytes_ == Bytes::kBorrowed) jxhist::IgnoreExceptions([&] { statement_.clearBindings(); });
}

std::u16string Rows::Text(int column) const {
  return jxhist::FromUtf8(statement_.getColumn(column).getString());
}

jxhist::ByteSpan Rows::Blob(int column) const {
  const SQLite::Column value = statement_.getColumn(column);
  const auto* bytes = static_cast<const std::uint8_t*>(value.getBlob());
  return {bytes, static_cast<std::size_t>(value.getBytes())};
}

void Rows::Bind(int index, std::u16string_view text) {
  statement_.bind(index, jxhist::ToUtf8(text));
}

void Rows::Bind(int index, jxhist::ByteSpan blob) {
  Require(std::in_range<int>(blob.size()), kMalformed);
  // A null pointer would bind NULL instead of the empty blob.
  const void* bytes = blob.empty() ? static_cast<const void*>("") : blob.data();
  if (bytes_ == Bytes::kBorrowed) {
    statement_.bindNoCopy(index, bytes, static_cast<int>(blob.size()));
  } else {
    statement_.bind(index, bytes, static_cast<int>(blob.size()));
  }
}

Store::Store(const std::filesystem::path& file, int open_flags)
    : file_(file.string(), open_flags | SQLite::OPEN_NOMUTEX, kBusyTimeoutMs, kFileSystem) {}

Store::Store(const std::filesystem::path& file)
    : Store(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
  RunScript(kSettings);
  sqlite3_wal_autocheckpoint(file_.getHandle(), kAutoCheckpointPages);
}

void Store::BoundAllCaches() { sqlite3_soft_heap_limit64(kAllCachesBytes); }

std::unique_ptr<Store> Store::Snapshot(const std::filesystem::path& file) {
  std::unique_ptr<Store> store(new Store(file, SQLite::OPEN_READONLY));
  // What a transaction sees is fixed by its first read.
  store->RunScript("BEGIN; PRAGMA schema_version;");
  return store;
}

std::int64_t Store::QueryInteger(Sql sql) {
  Rows rows = Query(sql);
  rows.Next();
  return rows.Integer(0);
}

void Store::RollBack() noexcept {
  // After some errors, such as a full disk, SQLite has rolled back by itself.
  if (sqlite3_get_autocommit(file_.getHandle()) == 0) file_.tryExec("ROLLBACK");
}

void Store::Clear() {
  RunScript("PRAGMA defer_foreign_keys = ON");  // until the transaction ends
  for (const std::string& table : QuotedTableNames()) file_.exec("DELETE FROM " + table);
}

bool Store::IsEmpty() {
  return std::ranges::none_of(QuotedTableNames(), [&](const std::string& table) {
    return SQLite::Statement(file_, "SELECT 1 FROM " + table).executeStep();
  });
}

void Store::Checkpoint() {
  file_.setBusyTimeout(0);
  const int result = file_.tryExec("PRAGMA wal_checkpoint(TRUNCATE)");
  file_.setBusyTimeout(kBusyTimeoutMs);
  if (result != SQLITE_OK) throw SQLite::Exception("checkpoint failed", result);
}

std::vector<std::string> Store::QuotedTableNames() {
  std::vector<std::string> names;
  Rows rows = Query(R"(
    SELECT printf('"%w"', name) FROM sqlite_schema WHERE type = 'table' AND name NOT GLOB 'sqlite_*'
  )");
  while (rows.Next()) names.push_back(jxhist::ToUtf8(rows.Text(0)));
  return names;
}

void Store::ObserveCommits(CommitObserver after_commit) {
  after_commit_ = std::move(after_commit);
  if (!after_commit_) {
    sqlite3_wal_autocheckpoint(file_.getHandle(), kAutoCheckpointPages);
    return;
  }
  // The hook takes the place of the checkpoint that SQLite would run at the end of a commit.
  const auto on_commit = [](void* store, sqlite3* /*file*/, const char* /*schema*/, int pages) {
    jxhist::IgnoreExceptions([&] { static_cast<Store*>(store)->after_commit_(pages); });
    return SQLITE_OK;
  };
  sqlite3_wal_hook(file_.getHandle(), on_commit, this);
}

Store::LogProgress Store::CheckpointPassively() {
  LogProgress progress;
  const int result = sqlite3_wal_checkpoint_v2(
      file_.getHandle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &progress.pages, &progress.moved);
  if (result != SQLITE_OK) throw SQLite::Exception("checkpoint failed", result);
  return progress;
}

SQLite::Statement& Store::Prepare(Sql sql) {
  return statements_.try_emplace(sql.text(), file_, sql.text()).first->second;
}

}  // namespace keldrin
