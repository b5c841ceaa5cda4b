#include "server/checkpointer.h"

#include <algorithm>

#include "values/boundary.h"

namespace keldrin {

using jxhist::ScopedLock;

Checkpointer::Checkpointer(Store& writer, const std::filesystem::path& file,
                           CheckpointLimits limits)
    : writer_(writer), limits_(limits), store_(file) {
  writer_.ObserveCommits([this](int log_pages) { AfterCommit(log_pages); });
  thread_ = std::jthread([this](const std::stop_token& stop) { Run(stop); });
}

Checkpointer::~Checkpointer() {
  writer_.ObserveCommits({});
  const ScopedLock lock(lock_);
  thread_.request_stop();
  changed_.NotifyAll();
}

void Checkpointer::RunAlone(const std::function<void()>& checkpoint) {
  const ScopedLock lock(lock_);
  while (running_) changed_.Wait(lock_);
  checkpoint();
}

void Checkpointer::RunSoon() {
  const ScopedLock lock(lock_);
  wanted_ = true;
  changed_.NotifyAll();
}

void Checkpointer::AfterReaderEnded() {
  const ScopedLock lock(lock_);
  ++chances_;
  if (IsDue()) changed_.NotifyAll();
}

// While the writer finishes the checkpoint, nothing is added to the log, so the checkpoint gets all
// of it and the next commit starts the log again. The checkpoint under way has moved most of it,
// and the writer waits for that to end, since two checkpoints cannot run at once.
void Checkpointer::AfterCommit(int log_pages) {
  std::optional<Store::LogProgress> progress;
  {
    const ScopedLock lock(lock_);
    ++chances_;
    // The log has started again from its beginning.
    if (log_pages < log_pages_) {
      moved_pages_ = 0;
      failed_at_.reset();
    }
    log_pages_ = log_pages;
    if (log_pages_ < limits_.max_pages) {
      if (IsDue()) changed_.NotifyAll();
      return;
    }
    while (running_) changed_.Wait(lock_);
    if (moved_pages_ >= log_pages_) return;
    Begin();
  }
  jxhist::IgnoreExceptions([&] { progress = writer_.CheckpointPassively(); });
  Finish(progress);
}

// A checkpoint that failed is tried again once the log has grown: at the next commit if one was
// wanted, else once as many more pages have been committed. One that a reader held back is tried
// again only when that may have changed, so that an idle database with a reader costs nothing.
bool Checkpointer::IsDue() const {
  if (failed_at_ && log_pages_ <= *failed_at_) return false;
  if (wanted_) return true;
  if (held_back_at_ == chances_) return false;
  const int counted_from = std::max(moved_pages_, failed_at_.value_or(0));
  return log_pages_ - counted_from >= limits_.pages_per_checkpoint;
}

void Checkpointer::Begin() {
  running_ = true;
  began_at_ = chances_;
}

bool Checkpointer::WaitUntilDue(const std::stop_token& stop) {
  const ScopedLock lock(lock_);
  while ((!IsDue() || running_) && !stop.stop_requested()) changed_.Wait(lock_);
  if (stop.stop_requested()) return false;
  Begin();
  // A wish made from now on is for a checkpoint that starts after this one.
  wish_under_way_ = wanted_;
  wanted_ = false;
  return true;
}

// A checkpoint that failed has moved nothing that the last one had not, and leaves its wish open.
void Checkpointer::Finish(const std::optional<Store::LogProgress>& progress) {
  const ScopedLock lock(lock_);
  running_ = false;
  if (progress) {
    // The log may have started again while the checkpoint ran.
    moved_pages_ = std::min(progress->moved, log_pages_);
    failed_at_.reset();
    held_back_at_.reset();
    if (progress->moved < progress->pages) held_back_at_ = began_at_;
  } else {
    failed_at_ = log_pages_;
    wanted_ = wanted_ || wish_under_way_;
  }
  wish_under_way_ = false;
  changed_.NotifyAll();
}

void Checkpointer::Run(const std::stop_token& stop) {
  while (WaitUntilDue(stop)) {
    std::optional<Store::LogProgress> progress;
    jxhist::IgnoreExceptions([&] { progress = store_.CheckpointPassively(); });
    Finish(progress);
  }
}

}  // namespace keldrin
