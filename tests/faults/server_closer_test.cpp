#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "faults/shortage.h"
#include "harness/wait.h"
#include "server/open_databases.h"
#include "support/temp_dir.h"

// Memory runs out on the server's thread that closes the databases that nobody uses.

namespace jxhist::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(ServerCloserTest, ADatabaseThatCouldNotBeClosedIsClosedByALaterPass) {
  // Longer than the closer's attempts while the test waits for the first to fail.
  constexpr Shortage::Plan kEveryAllocation{.allowed = 0, .length = 1'000'000};
  const TempDir temp;
  const fs::path file = temp.path() / "db.db";
  // The last connection to a file that closes removes its log.
  const fs::path log = temp.path() / "db.db-wal";

  keldrin::OpenDatabases databases(0ms);
  auto database = databases.Open(u"db", file, true);
  ASSERT_TRUE(fs::exists(log));
  {
    const Shortage shortage(Shortage::Victim::kOtherThreads, kEveryAllocation);
    database.reset();
    ASSERT_TRUE(WaitUntil([] { return Shortage::HasStruck(); }));
  }
  EXPECT_TRUE(WaitUntil([&] { return !fs::exists(log); }));
}

}  // namespace
}  // namespace jxhist::test
