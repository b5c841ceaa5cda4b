#include "server/checkpointer.h"

#include <algorithm>

#include "values/boundary.h"

namespace keldrin {

using jxhist::ScopedLock;

Checkpointer::Checkpointer(Store& writer, jxhist::CriticalSection& writer_lock,
                           const std::filesystem::path& file)
    : writer_(writer), writer_lock_(writer_lock), store_(file) {
  writer_.ObserveCommits([this](int log_pages) { AfterCommit(log_pages); });
  thread_ = std::jthread([this](const std::stop_token& stop) { Run(stop); });
}

Checkpointer::~Checkpointer() {
  {
    const ScopedLock writer_lock(writer_lock_);
    writer_.ObserveCommits({});
  }
  const ScopedLock lock(lock_);
  thread_.request_stop();
  changed_.NotifyAll();
}

void Checkpointer::RunAlone(const std::function<void()>& checkpoint) {
  const ScopedLock lock(lock_);
  while (running_) changed_.Wait(lock_);
  checkpoint();
}

void Checkpointer::AfterCommit(int log_pages) {
  const ScopedLock lock(lock_);
  // The log has started again from its beginning.
  if (log_pages < log_pages_) moved_pages_ = 0;
  log_pages_ = log_pages;
  if (IsDue()) changed_.NotifyAll();
}

bool Checkpointer::IsDue() const { return log_pages_ - moved_pages_ >= kPagesPerCheckpoint; }

bool Checkpointer::WaitUntilDue(const std::stop_token& stop) {
  const ScopedLock lock(lock_);
  while (!IsDue() && !stop.stop_requested()) changed_.Wait(lock_);
  running_ = !stop.stop_requested();
  return running_;
}

// A checkpoint that failed is tried again once as many more pages have been committed.
void Checkpointer::Finish(const std::optional<Store::LogProgress>& progress) {
  const ScopedLock lock(lock_);
  running_ = false;
  // The log may have started again while the checkpoint ran.
  moved_pages_ = progress ? std::min(progress->moved, log_pages_) : log_pages_;
  changed_.NotifyAll();
}

// While the writer waits, nothing is added to the log, so this checkpoint gets all of it.
void Checkpointer::CatchUp() {
  const ScopedLock writer_lock(writer_lock_);
  jxhist::IgnoreExceptions([&] { store_.CheckpointPassively(); });
}

void Checkpointer::Run(const std::stop_token& stop) {
  while (WaitUntilDue(stop)) {
    std::optional<Store::LogProgress> progress;
    jxhist::IgnoreExceptions([&] { progress = store_.CheckpointPassively(); });
    Finish(progress);
    if (progress && progress->pages >= kMaxLogPages) CatchUp();
  }
}

}  // namespace keldrin
