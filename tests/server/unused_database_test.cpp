#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "harness/wait.h"
#include "server/admin_client.h"

namespace jxhist::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kDatabase = "db";

fs::path FileOf(const TestServer& server) { return server.data_dir() / "db.db"; }
fs::path LogOf(const TestServer& server) { return server.data_dir() / "db.db-wal"; }

// Logs a few pages to the trace, and lets go of the database. Returns the bytes of its pages.
std::uintmax_t LogAndRelease(const TestServer& server, const std::string& trace) {
  AdminClient client(server, kDatabase);
  client.Log(trace, AdminClient::FullPages(20));
  const auto bytes = client.Statistic("TotalPages") * client.Statistic("PageSize");
  client.Send(0x39);
  // The release has no reply, but the next request is dealt with after it.
  EXPECT_EQ(client.Ask(0x7D), kBadHandle);
  return static_cast<std::uintmax_t>(bytes);
}

TEST(UnusedDatabaseTest, StaysOpenWhileItsLogMovesIntoTheFileAndClosesWhenTheServerStops) {
  TestServer server(1h);
  const std::uintmax_t page_bytes = LogAndRelease(server, R"(\\c\p\a)");
  EXPECT_TRUE(fs::exists(LogOf(server)));
  // Far fewer pages than a checkpoint waits for.
  EXPECT_TRUE(WaitUntil([&] { return fs::file_size(FileOf(server)) == page_bytes; }));

  server.Stop();
  EXPECT_FALSE(fs::exists(LogOf(server)));
  EXPECT_EQ(fs::file_size(FileOf(server)), page_bytes);
}

// Each time, the file is opened again while it is being closed, or after.
TEST(UnusedDatabaseTest, ClosesOnceItHasStayedUnusedAndOpensAgainWithAllItHolds) {
  constexpr int kRounds = 20;
  const TestServer server(0ms);
  for (int round = 0; round < kRounds; ++round) {
    LogAndRelease(server, R"(\\c\p\t)" + std::to_string(round));
  }
  EXPECT_TRUE(WaitUntil([&] { return !fs::exists(LogOf(server)); }));
  EXPECT_EQ(AdminClient(server, kDatabase).Statistic("NumTraces"), kRounds);
}

}  // namespace
}  // namespace jxhist::test
