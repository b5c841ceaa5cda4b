#include "server/open_databases.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "values/text.h"

namespace keldrin {
namespace {

using namespace std::chrono_literals;

// Each database caches up to 64 MiB of its pages, and all of them together up to 128 MiB.
TEST(OpenDatabasesTest, BusyDatabasesShareOneBoundOnTheMemoryOfTheirCaches) {
  constexpr int kDatabases = 3;
  // Nearly as much as one cache holds: a blob of this size takes a page.
  constexpr int kCommits = 150;
  constexpr int kBlobsPerCommit = 100;
  constexpr int kBlobBytes = 4000;
  constexpr sqlite3_int64 kBound = sqlite3_int64{128} << 20;
  // What the files need besides their caches.
  constexpr sqlite3_int64 kRest = sqlite3_int64{4} << 20;

  const jxhist::test::TempDir temp;
  OpenDatabases databases(1h);
  std::vector<std::shared_ptr<Database>> busy;
  for (int i = 0; i < kDatabases; ++i) {
    const std::string name = "db" + std::to_string(i);
    busy.push_back(databases.Open(jxhist::FromUtf8(name), temp.path() / (name + ".db"), true));
    DatabaseLock(*busy.back()).store().RunScript("CREATE TABLE blobs (bytes BLOB NOT NULL)");
    for (int commit = 0; commit < kCommits; ++commit) {
      Transaction transaction(*busy.back());
      for (int blob = 0; blob < kBlobsPerCommit; ++blob) {
        transaction.store().Run("INSERT INTO blobs VALUES (zeroblob(?))", kBlobBytes);
      }
      transaction.Commit();
    }
  }
  EXPECT_LT(sqlite3_memory_used(), kBound + kRest);
}

}  // namespace
}  // namespace keldrin
