#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>

#include "connection/user_set.h"
#include "platform/critical_section.h"
#include "traces/channel/trace_users.h"

namespace jxhist {

class MasterBase;
class TracePages;

// A read whose answer goes to the application's receiver.
struct ReadRequest {
  enum class Kind : std::uint32_t { kPoints = 0, kValue = 1 };

  Kind kind = Kind::kPoints;
  std::uint32_t id = 0;
  std::uint64_t start = 0;  // of the range, or the time that a search looks from
  std::uint64_t end = 0;    // of the range
  std::uint32_t flags = 0;  // of a search
  double level = 0;         // of a search
  // The user_id() of the trace that asked.
  std::uint32_t requester = 0;
};

// The reads that wait for the RedThread at one PageMaster, in the order they came. No lock is held
// while one is served, so the receiver may queue, cancel and release from its callback.
class ReadQueue {
 public:
  // All three outlive the queue.
  ReadQueue(MasterBase& master, TracePages& pages, const UserSet<ReadingUser>& readers)
      : master_(master), pages_(pages), readers_(readers) {}

  // The caller then wakes the RedThread.
  void Push(const ReadRequest& request);
  // Drops a waiting request unanswered, or stops the one being served and its enumerators.
  void CancelReadRequest(std::uint32_t id);
  // Drops the waiting requests of a trace that is leaving.
  void EraseRequestsOf(const MasterUser& requester);

  // Takes no lock.
  bool HasReadRequests() const { return has_requests_; }
  // On the RedThread, which holds a reference to the master: answers the oldest request, and says
  // whether more are waiting.
  bool ServeReadRequest();

 private:
  // Each request has a flag of its own, as its enumerators may outlive it.
  struct Service {
    ReadRequest request;
    std::atomic<bool> cancel = false;
  };

  std::shared_ptr<Service> BeginService();
  void Serve(const std::shared_ptr<Service>& service);

  MasterBase& master_;
  TracePages& pages_;
  const UserSet<ReadingUser>& readers_;

  CriticalSection lock_;
  // A list takes no memory while it is empty, as it is at most masters.
  std::list<ReadRequest> waiting_ GUARDED_BY(lock_);
  std::shared_ptr<Service> served_ GUARDED_BY(lock_);
  std::atomic<bool> has_requests_ = false;
};

}  // namespace jxhist
