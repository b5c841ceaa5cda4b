#include "server/events/query_thread.h"

#include <utility>

#include "values/boundary.h"

namespace keldrin {

using jxhist::ScopedLock;

Store& QueryThread::Job::View() {
  if (snapshot == nullptr) snapshot = database->TakeSnapshot();
  return snapshot->store();
}

QueryThread::~QueryThread() {
  if (connection_ != nullptr) connection_->End();
  const ScopedLock lock(lock_);
  thread_.request_stop();
  changed_.NotifyAll();
}

void QueryThread::Start(Connection& connection) {
  if (thread_.joinable()) return;
  connection_ = &connection;
  thread_ = std::jthread([this](const std::stop_token& stop) { Run(stop); });
}

void QueryThread::TakeSnapshot(Job& job) {
  // The job's flush is committed and must not be refused. A failure comes up again at its turn.
  if (CountWaiting() < kMaxSnapshots) jxhist::IgnoreExceptions([&] { job.View(); });
}

void QueryThread::Add(Job job) {
  const ScopedLock lock(lock_);
  waiting_.push_back(std::move(job));
  changed_.NotifyAll();
}

std::size_t QueryThread::CountWaiting() {
  const ScopedLock lock(lock_);
  return waiting_.size();
}

std::optional<QueryThread::Job> QueryThread::WaitForJob(const std::stop_token& stop) {
  const ScopedLock lock(lock_);
  while (waiting_.empty() && !stop.stop_requested()) changed_.Wait(lock_);
  if (stop.stop_requested()) return std::nullopt;
  Job job = std::move(waiting_.front());
  waiting_.pop_front();
  return job;
}

void QueryThread::Run(const std::stop_token& stop) {
  jxhist::IgnoreExceptions([&] {
    while (auto job = WaitForJob(stop)) {
      for (const Query& query : job->queries) query.Answer(job->View(), *connection_, stop);
    }
  });
  // No message tells a receiver that its query has failed, but it does hear of a lost connection.
  connection_->End();
}

}  // namespace keldrin
