#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <thread>

#include "platform/critical_section.h"
#include "server/store.h"

namespace keldrin {

// When a log moves into its file, in pages of the log.
struct CheckpointLimits {
  // A checkpoint starts once the log holds this many pages that the file lacks.
  int pages_per_checkpoint = 4096;
  // A log starts again from its beginning only once all of it is in the file. While commits keep
  // coming, that takes a checkpoint that they wait for: the commit that brings the log to this
  // length finishes it, so the log grows past it by that commit's pages at most, unless a reader
  // keeps what the log held when it began.
  int max_pages = 4 * 4096;
};

// Moves what the commits of a database leave in its log into its file, on a thread and a connection
// of its own, so that no commit waits for the disk. A commit still writes the log before its reply
// goes, so what it stored survives the death of the process; only the syncs move here.
class Checkpointer {
 public:
  // `writer` is the connection that commits. It outlives this, and commits on one thread at a time.
  Checkpointer(Store& writer, const std::filesystem::path& file, CheckpointLimits limits = {});
  // Waits for the checkpoint under way, and gives the checkpoints back to the writer's commits.
  // The writer does not commit meanwhile.
  ~Checkpointer();

  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

  // Runs `checkpoint` on the writer once the checkpoint under way has ended, and keeps the next
  // from starting meanwhile, so that each gets the whole log. The caller keeps the writer from
  // committing meanwhile.
  void RunAlone(const std::function<void()>& checkpoint);

  // Starts a checkpoint soon, however little the log holds that the file lacks, so that closing
  // the file later has nothing left to move. Any thread may call it.
  void RunSoon();

  // Tells that a reader of the file has ended, so that what it kept in the log may move now. Any
  // thread may call it.
  void AfterReaderEnded();

 private:
  // On the writer's thread, right after its commit.
  void AfterCommit(int log_pages);
  bool IsDue() const REQUIRES(lock_);
  void Begin() REQUIRES(lock_);
  // False once a stop is requested.
  bool WaitUntilDue(const std::stop_token& stop);
  // Nothing if it failed.
  void Finish(const std::optional<Store::LogProgress>& progress);
  void Run(const std::stop_token& stop);

  Store& writer_;
  const CheckpointLimits limits_;
  Store store_;  // used by the thread alone

  jxhist::CriticalSection lock_;
  jxhist::Condition changed_;
  int log_pages_ GUARDED_BY(lock_) = 0;
  int moved_pages_ GUARDED_BY(lock_) = 0;  // of those, as far as the last checkpoint that ran got
  bool running_ GUARDED_BY(lock_) = false;
  bool wanted_ GUARDED_BY(lock_) = false;  // RunSoon asked for one
  // The checkpoint under way is one that RunSoon asked for.
  bool wish_under_way_ GUARDED_BY(lock_) = false;
  // The length of the log when the last checkpoint failed, if it did.
  std::optional<int> failed_at_ GUARDED_BY(lock_);
  // A checkpoint moves no further than the oldest reader sees. What it leaves may move once a
  // reader ends, or after a commit, since the writer's own reads tell nobody of their end. These
  // count both.
  std::uint64_t chances_ GUARDED_BY(lock_) = 0;
  std::uint64_t began_at_ GUARDED_BY(lock_) = 0;  // the count when the one under way began
  // The count when the last checkpoint began, if a reader kept part of the log from it.
  std::optional<std::uint64_t> held_back_at_ GUARDED_BY(lock_);
  std::jthread thread_;  // last, so that it is joined first
};

}  // namespace keldrin
