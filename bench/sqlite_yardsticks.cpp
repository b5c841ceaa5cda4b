/*
 * Does the library's work in SQLite for comparison: bulk inserts, a checked scan in time order,
 * and small commits of one blob. The statements are prepared once per call and rerun through Run,
 * and failures surface as exceptions from the database's check.
 */
#include "sqlite_yardsticks.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <stdexcept>

#include "measure.h"

namespace bench {
namespace {

// The cache holds the whole table, so that a second scan is as warm as the library's.
constexpr const char* kSetUp = R"(
  PRAGMA journal_mode = WAL;
  PRAGMA synchronous = NORMAL;
  PRAGMA cache_size = -131072;
  CREATE TABLE points (time INTEGER PRIMARY KEY, value REAL, quality INTEGER);
  CREATE TABLE blobs (id INTEGER PRIMARY KEY, bytes BLOB);
)";

// Statements go through the C interface, so that no wrapper slows the yardstick down.
using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement Prepare(const SQLite::Database& file, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  file.check(sqlite3_prepare_v2(file.getHandle(), sql, -1, &statement, nullptr));
  return {statement, sqlite3_finalize};
}

// The result of the step is not lost: sqlite3_reset returns the error of the step before it. It
// also readies the statement for the next run and keeps its bindings.
void Run(const SQLite::Database& file, const Statement& statement) {
  sqlite3_step(statement.get());
  file.check(sqlite3_reset(statement.get()));
}

// SQLite stores a NaN as NULL, which reads as 0.
double RealIn(sqlite3_stmt* row, int column) {
  const double value = sqlite3_column_double(row, column);
  // The type is asked for only when the value is 0, which spares the other rows a call. A stored 0
  // is not NULL and stays 0.
  const bool is_null = value == 0 && sqlite3_column_type(row, column) == SQLITE_NULL;
  return is_null ? std::numeric_limits<double>::quiet_NaN() : value;
}

}  // namespace

SqliteYardstick::SqliteYardstick()
    : file_((folder_.path() / "yardstick.db").string(),
            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX) {
  file_.exec(kSetUp);
}

// Time is the primary key and a cursor starts at kStart, so a second call on the same yardstick
// throws when it repeats a time.
void SqliteYardstick::Insert(const Series& series, std::size_t count) {
  const Statement insert = Prepare(file_, "INSERT INTO points VALUES (?, ?, ?)");
  for (Series::Cursor cursor(series); cursor.position() < count;) {
    file_.exec("BEGIN");
    // A count of 25'000 gives transactions of 10'000, 10'000 and 5'000 rows.
    for (auto left = std::min(kRowsPerTransaction, count - cursor.position()); left > 0; --left) {
      sqlite3_bind_int64(insert.get(), 1, static_cast<sqlite3_int64>(cursor.time()));
      sqlite3_bind_double(insert.get(), 2, cursor.value());
      sqlite3_bind_int(insert.get(), 3, 0);
      Run(file_, insert);
      cursor.Advance();
    }
    file_.exec("COMMIT");
  }
}

void SqliteYardstick::ReadAndCheck(const Series& series, std::size_t count) {
  const Statement scan = Prepare(file_, "SELECT time, value, quality FROM points ORDER BY time");
  Series::Cursor expected(series);
  // An error ends this loop just as the last row does. ExpectEnd then throws if rows are missing.
  while (sqlite3_step(scan.get()) == SQLITE_ROW) {
    expected.Expect(sqlite3_column_int64(scan.get(), 0), RealIn(scan.get(), 1));
    if (sqlite3_column_int(scan.get(), 2) != 0) throw std::runtime_error("a quality has changed");
  }
  expected.ExpectEnd(count);
}

double SqliteYardstick::BlobCommitMicroseconds(std::size_t samples) {
  const Statement insert = Prepare(file_, "INSERT INTO blobs VALUES (NULL, ?)");
  const std::array<char, kPageBytes> blob{};
  // SQLITE_STATIC makes SQLite keep the pointer instead of a copy, so the blob must live until the
  // last run.
  sqlite3_bind_blob(insert.get(), 1, blob.data(), blob.size(), SQLITE_STATIC);
  return MicrosecondsEach(samples, SecondsOf([&] {
                            // No transaction is open here, so each insert commits by itself.
                            for (std::size_t i = 0; i < samples; ++i) Run(file_, insert);
                          }));
}

}  // namespace bench
