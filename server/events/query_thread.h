#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "platform/critical_section.h"
#include "server/connection.h"
#include "server/database.h"
#include "server/events/query.h"
#include "server/snapshot.h"
#include "server/store.h"

namespace keldrin {

// The state of a connection: answers its queries one after the other, from snapshots, so that a
// long one holds up neither the connection's other requests nor the database's writers.
class QueryThread {
 public:
  // The queries of one flush.
  struct Job {
    // What the queries see: a snapshot, taken at the first call.
    Store& View();

    std::shared_ptr<Database> database;
    std::vector<Query> queries;
    std::unique_ptr<Snapshot> snapshot = nullptr;  // goes before the database
  };

  // Ends the connection, and with it the answer that is under way.
  ~QueryThread();

  // Starts the thread, unless it is running.
  void Start(Connection& connection);
  // Fixes what the job will see. If too many are waiting, that is left until its turn comes.
  void TakeSnapshot(Job& job);
  void Add(Job job);

 private:
  // Each of them keeps files open.
  static constexpr std::size_t kMaxSnapshots = 16;

  std::size_t CountWaiting();
  // Nothing once a stop is requested.
  std::optional<Job> WaitForJob(const std::stop_token& stop);
  void Run(const std::stop_token& stop);

  Connection* connection_ = nullptr;  // is set before the thread starts
  jxhist::CriticalSection lock_;
  jxhist::Condition changed_;
  std::deque<Job> waiting_ GUARDED_BY(lock_);
  std::jthread thread_;  // last, so that it is joined first
};

}  // namespace keldrin
