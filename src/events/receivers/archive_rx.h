#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include "jxhist/com_ptr.h"
#include "jxhist/events.h"
#include "jxhist/implements.h"
#include "platform/critical_section.h"
#include "platform/event.h"

namespace jxhist {

// Copies the records of one query into another database, and can then delete them from their own.
// It is the receiver of both databases' events objects. The answers come on the NotifyThread, while
// the archiving thread waits for one phase after another.
//
// The first failure ends every phase for good. In particular a connection that comes back changes
// nothing, because the answers that were under way are gone.
class ArchiveRX final : public Implements<IZeltoEventsReceiver> {
 public:
  enum class Phase {
    kQuery,   // until the last batch has come
    kWrite,   // until then, and until every write is acknowledged
    kDelete,  // until DeleteArchived has run and every delete is acknowledged
  };

  // Where writes and deletes go. The target holds its receiver too, so the last one must be null.
  void SetTarget(IZeltoEventsEdit* target);

  // Deletes what was copied from the target. It is a failure to ask before kWrite is over.
  void DeleteArchived();

  // Keeps kWrite going until the server has stored all that `events` has queued so far.
  void ConfirmQueued(IZeltoEventsEdit& events);

  // Ends every phase if `result` is a failure.
  void Check(HRESULT result);

  bool IsOver(Phase phase) const;
  // Returns when something has happened in the phase, or after `timeout`.
  void Wait(Phase phase, std::chrono::milliseconds timeout);
  // The first failure, or S_OK.
  HRESULT result() const;

  void OnData(std::uint32_t seq, EventsAnswer code, std::uint32_t count, const EventRecord* records,
              const EventKind* kinds) override;
  void OnNotify(ConnectEvent event, HRESULT result, std::uint32_t extra) override;
  void OnValue(std::uint32_t /*value*/) override {}

 private:
  // The requests of one kind that are not acknowledged yet. They go by their tags and not by their
  // number, since a request that is sent again may be acknowledged twice.
  class Unacknowledged {
   public:
    template <typename Item>
    using Request = HRESULT (IZeltoEventsEdit::*)(std::uint32_t, std::uint32_t, const Item*);

    // Makes as many requests of at most `limit` items as it takes, unless one is refused.
    template <typename Item>
    HRESULT Send(IZeltoEventsEdit& target, Request<Item> request, const std::vector<Item>& items,
                 std::size_t limit);

    std::uint32_t NewTag() { return *tags_.insert(next_tag_++).first; }
    void Acknowledge(std::uint32_t tag) { tags_.erase(tag); }
    bool empty() const { return tags_.empty(); }

   private:
    std::uint32_t next_tag_ = 0;
    std::set<std::uint32_t> tags_;
  };

  HRESULT Copy(std::span<const EventRecord> batch);
  HRESULT SendDeletes() REQUIRES(lock_);
  Event& EventOf(Phase phase) { return events_.at(static_cast<std::size_t>(phase)); }

  // Held over the calls of the target, which only queue, so that none outlasts SetTarget.
  mutable CriticalSection lock_;
  ComPtr<IZeltoEventsEdit> target_ GUARDED_BY(lock_);
  HRESULT result_ GUARDED_BY(lock_) = S_OK;
  bool query_ended_ GUARDED_BY(lock_) = false;
  bool all_deletes_sent_ GUARDED_BY(lock_) = false;
  Unacknowledged writes_ GUARDED_BY(lock_);
  Unacknowledged deletes_ GUARDED_BY(lock_);
  std::set<std::uint64_t> archived_ids_ GUARDED_BY(lock_);

  std::array<Event, 3> events_;  // one for each phase
};

}  // namespace jxhist
