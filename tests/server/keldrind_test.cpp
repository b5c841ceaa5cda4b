#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>

#include "harness/raw_client.h"
#include "harness/server_process.h"
#include "harness/wait.h"
#include "support/temp_dir.h"

namespace jxhist::test {
namespace {

TEST(KeldrindTest, KeepsItsDataButNotItsHandlesThroughAKillAndStopsCleanly) {
  const TempDir temp;
  const std::string writer = "01000000 00010000" + HexText(R"(\\c\p\a)") + "FF 11000000";
  ServerProcess killed(temp.path() / "new" / "data");
  RawClient before(killed.port());
  const std::string stale = before.OpenDataBase("db");
  const std::uint32_t last_handle = U32At(before.Ask("07000000 75" + stale + writer), 11);
  // Nobody uses the database any more, but the server still has it open when it dies.
  before.Send("00000000 37" + stale + HexU32(last_handle));
  before.Send("00000000 39" + stale);
  EXPECT_EQ(before.Ask("08000000 FD"), Bytes("08000000 FE 00 02"));
  killed.Stop(SIGKILL);

  ServerProcess restarted(temp.path() / "new" / "data");
  RawClient after(restarted.port());
  const std::string db = after.OpenDataBase("db");
  EXPECT_GT(U32At(db, 0), last_handle);
  EXPECT_EQ(after.Ask("07000000 75" + stale + writer), Bytes("07000000 00 06000780"));
  EXPECT_EQ(after.Ask("07000000 75" + db + writer),
            Bytes("07000000 76 00 01000000 00" + HexU32(U32At(db, 0) + 1) + "00 00"));
  EXPECT_EQ(restarted.Stop(SIGTERM), 0);
}

TEST(KeldrindTest, ASecondServerOfAFolderSaysSoAndEnds) {
  const TempDir temp;
  ServerProcess first(temp.path() / "data");
  RawClient client(first.port());
  client.OpenDataBase("db");

  // The path of the folder differs, but the folder is the same.
  const KeldrindEnd second = RunKeldrind(temp.path() / "." / "data", kPatience);
  ASSERT_TRUE(WIFEXITED(second.status)) << second.output;
  EXPECT_NE(WEXITSTATUS(second.status), 0);
  EXPECT_EQ(second.output, "keldrind: another server already serves the folder \"" +
                               std::filesystem::canonical(temp.path() / "data").string() + "\"\n");

  // The first serves on, and once it is gone, killed or not, a third may take the folder.
  EXPECT_FALSE(client.OpenDataBase("other").empty());
  first.Stop(SIGKILL);
  ServerProcess third(temp.path() / "data");
  EXPECT_EQ(third.Stop(SIGTERM), 0);
}

}  // namespace
}  // namespace jxhist::test
