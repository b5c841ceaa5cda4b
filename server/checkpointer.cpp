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

// While the writer finishes the checkpoint, nothing is added to the log, so the checkpoint gets all
// of it and the next commit starts the log again. It has little left to move.
void Checkpointer::AfterCommit(int log_pages) {
  std::optional<Store::LogProgress> progress;
  {
    const ScopedLock lock(lock_);
    // The log has started again from its beginning.
    if (log_pages < log_pages_) moved_pages_ = 0;
    log_pages_ = log_pages;
    if (IsDue()) changed_.NotifyAll();
    if (!catch_up_ || running_) return;
    catch_up_ = false;
    running_ = true;
  }
  jxhist::IgnoreExceptions([&] { progress = writer_.CheckpointPassively(); });
  Finish(progress);
}

bool Checkpointer::IsDue() const {
  return !catch_up_ && log_pages_ - moved_pages_ >= limits_.pages_per_checkpoint;
}

bool Checkpointer::WaitUntilDue(const std::stop_token& stop) {
  const ScopedLock lock(lock_);
  while ((!IsDue() || running_) && !stop.stop_requested()) changed_.Wait(lock_);
  running_ = !stop.stop_requested();
  return running_;
}

// A checkpoint that failed is tried again once as many more pages have been committed.
void Checkpointer::Finish(const std::optional<Store::LogProgress>& progress) {
  const ScopedLock lock(lock_);
  running_ = false;
  // The log may have started again while the checkpoint ran.
  moved_pages_ = progress ? std::min(progress->moved, log_pages_) : log_pages_;
  catch_up_ = progress && progress->pages >= limits_.max_pages && progress->moved < log_pages_;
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
