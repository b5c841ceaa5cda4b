#include "server/checkpointer.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "harness/wait.h"
#include "server/processor_time.h"
#include "server/snapshot.h"
#include "support/temp_dir.h"

namespace keldrin {
namespace {

using jxhist::test::TempDir;
using jxhist::test::WaitUntil;

constexpr int kPagesPerCommit = 4;
constexpr int kCommits = 1000;
constexpr int kBlobBytes = 4000;

class CheckpointerTest : public testing::Test {
 protected:
  CheckpointerTest() { writer_.RunScript("CREATE TABLE blobs (bytes BLOB NOT NULL)"); }

  // Each blob takes a page of the file and of the log.
  void Commit() {
    const jxhist::ScopedLock lock(writer_lock_);
    writer_.RunScript("BEGIN");
    for (int i = 0; i < kPagesPerCommit; ++i) {
      writer_.Run("INSERT INTO blobs VALUES (zeroblob(?))", kBlobBytes);
    }
    writer_.RunScript("COMMIT");
  }

  // How often the log has started again from its beginning: a big-endian u32 in its header.
  std::uint32_t LogRestarts() const {
    constexpr std::streamoff kSequenceOffset = 12;
    std::ifstream log(file_.string() + "-wal", std::ios::binary);
    std::array<unsigned char, sizeof(std::uint32_t)> bytes{};
    log.seekg(kSequenceOffset);
    log.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
  }

  // The log's file keeps the length of the longest log that it has held.
  std::uintmax_t LongestLog() const {
    constexpr std::uintmax_t kHeaderBytes = 32;
    constexpr std::uintmax_t kFrameBytes = 24 + 4096;
    return (std::filesystem::file_size(file_.string() + "-wal") - kHeaderBytes) / kFrameBytes;
  }

  // Whether all of the log is in the file, which then has its true size.
  bool FileIsWhole() {
    const jxhist::ScopedLock lock(writer_lock_);
    const auto bytes = writer_.QueryInteger("PRAGMA page_count") * kPageBytes;
    return std::filesystem::file_size(file_) == static_cast<std::uintmax_t>(bytes);
  }

  static constexpr std::int64_t kPageBytes = 4096;
  const TempDir temp_;
  const std::filesystem::path file_ = temp_.path() / "db.db";
  jxhist::CriticalSection writer_lock_;
  Store writer_{file_};
};

TEST_F(CheckpointerTest, TheLogStartsAgainWhileCommitsKeepComing) {
  const Checkpointer checkpointer(writer_, file_, {.pages_per_checkpoint = 8, .max_pages = 32});
  std::uint32_t restarts = 0;
  for (int commit = 0; commit < kCommits && restarts < 2; ++commit) {
    Commit();
    restarts = LogRestarts();
    // A connection lets go of the database between two requests.
    std::this_thread::yield();
  }
  EXPECT_EQ(restarts, 2U);
}

TEST_F(CheckpointerTest, TheLogGrowsPastItsLimitByOneCommitAtMost) {
  constexpr int kMaxPages = 32;
  // Besides its blobs, a commit writes the file's first page and up to two of the table's tree.
  constexpr int kMostPagesOfACommit = kPagesPerCommit + 3;
  // The limit is no multiple of the step, so no checkpoint starts just at it.
  const Checkpointer checkpointer(writer_, file_,
                                  {.pages_per_checkpoint = 12, .max_pages = kMaxPages});
  for (int commit = 0; commit < kCommits / 4; ++commit) {
    Commit();
    std::this_thread::yield();
  }
  EXPECT_LT(LongestLog(), kMaxPages + kMostPagesOfACommit);
}

// While a reader holds what the file held before these commits, no checkpoint can move them, and
// none is tried again until the reader ends or another commit comes.
TEST_F(CheckpointerTest, AReaderHoldsTheLogBackWithoutCostAndItMovesOnceTheReaderEnds) {
  constexpr CheckpointLimits kLimits{.pages_per_checkpoint = 8, .max_pages = 32};
  constexpr std::chrono::milliseconds kIdle{1'000};
  // A commit takes up to 7 pages of the log: this many commits keep it under its limit, or not.
  for (const int commits : {3, 8}) {
    SCOPED_TRACE(commits);
    Checkpointer checkpointer(writer_, file_, kLimits);
    auto reader = std::make_optional<Snapshot>(file_, checkpointer);
    for (int commit = 0; commit < commits; ++commit) Commit();
    EXPECT_LT(jxhist::test::ProcessorTimeOver(kIdle), kIdle / 10);

    reader.reset();
    EXPECT_TRUE(WaitUntil([&] { return FileIsWhole(); }));
  }
}

}  // namespace
}  // namespace keldrin
