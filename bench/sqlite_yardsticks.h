#pragma once

#include <SQLiteCpp/Database.h>

#include <cstddef>

#include "series.h"
#include "support/temp_dir.h"

namespace bench {

inline constexpr std::size_t kRowsPerTransaction = 10'000;

// SQLite in this process, on a new file that is as durable as the server's.
class SqliteYardstick {
 public:
  SqliteYardstick();

  // Stores the first `count` values in a table of time, value and quality.
  void Insert(const Series& series, std::size_t count);
  // Reads that table in time order, and throws unless it gives the first `count` values.
  void ReadAndCheck(const Series& series, std::size_t count);

  // The mean time of a transaction that stores a blob of `kPageBytes`.
  double BlobCommitMicroseconds(std::size_t samples);

 private:
  jxhist::test::TempDir folder_;
  SQLite::Database file_;
};

}  // namespace bench
