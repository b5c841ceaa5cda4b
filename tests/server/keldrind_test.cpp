#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "harness/raw_client.h"
#include "support/temp_dir.h"

namespace jxhist::test {
namespace {

// The program, serving on a free port.
class Keldrind {
 public:
  explicit Keldrind(const std::filesystem::path& data_dir) {
    // The shell prints its process id, which the program then takes over.
    const std::string command =
        "echo $$; exec '" KELDRIND_PATH "' --listen 127.0.0.1:0 --data '" + data_dir.string() + "'";
    output_ = popen(command.c_str(), "r");
    EXPECT_EQ(std::fscanf(output_, "%d listening on 127.0.0.1:%hu", &pid_, &port_), 2);
  }
  ~Keldrind() {
    if (output_ != nullptr) Stop(SIGKILL);
  }

  std::uint16_t port() const { return port_; }

  // Returns the wait status.
  int Stop(int signal) {
    if (pid_ > 0) kill(pid_, signal);
    return pclose(std::exchange(output_, nullptr));
  }

 private:
  std::FILE* output_ = nullptr;
  pid_t pid_ = 0;
  std::uint16_t port_ = 0;
};

TEST(KeldrindTest, KeepsItsDataButNotItsHandlesThroughAKillAndStopsCleanly) {
  const TempDir temp;
  const std::string writer = "01000000 00010000" + HexText(R"(\\c\p\a)") + "FF 11000000";
  Keldrind killed(temp.path() / "new" / "data");
  RawClient before(killed.port());
  const std::string stale = before.OpenDataBase("db");
  const std::uint32_t last_handle = U32At(before.Ask("07000000 75" + stale + writer), 11);
  killed.Stop(SIGKILL);

  Keldrind restarted(temp.path() / "new" / "data");
  RawClient after(restarted.port());
  const std::string db = after.OpenDataBase("db");
  EXPECT_GT(U32At(db, 0), last_handle);
  EXPECT_EQ(after.Ask("07000000 75" + stale + writer), Bytes("07000000 00 06000780"));
  EXPECT_EQ(after.Ask("07000000 75" + db + writer),
            Bytes("07000000 76 00 01000000 00" + HexU32(U32At(db, 0) + 1) + "00 00"));
  EXPECT_EQ(restarted.Stop(SIGTERM), 0);
}

}  // namespace
}  // namespace jxhist::test
