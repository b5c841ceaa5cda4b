#pragma once

#include <concepts>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "connection/master_user.h"
#include "events/flush_request.h"
#include "events/queued_event.h"

namespace jxhist {

class DatabaseLink;

// What event loggers and events objects have in common: a name, and a queue that their channel
// empties. An item stays queued until the server has confirmed it.
class EventUser : public MasterUser {
 public:
  // The three steps of a flush, of which the channel runs one at a time. What is queued after the
  // first waits for the next flush.
  void HandOverQueued();
  void CollectQueued(FlushRequest& request) const;
  void RemoveSent();
  // The request with those items has failed, and they stay queued.
  void KeepUnsent(HRESULT failure);
  // That failure, or S_OK once they have been sent. The application is not told of it.
  HRESULT send_failure() const;

  bool SetMaster(MasterBase* master) override;
  // Gives the name to the items that are queued, too.
  void SetResolvedName(const std::u16string& name) override;

 protected:
  std::u16string name() const;
  void set_name(std::u16string_view name);

  // Both return ZELTO_E_QUEUE_FULL while there is no connection and more than MaxQueueSize items
  // wait. The second makes its item from the user's name, which cannot change in between.
  HRESULT Enqueue(QueuedEvent item);
  HRESULT Enqueue(std::invocable<const std::u16string&> auto make_item) {
    const ScopedLock lock(lock_);
    return Enqueue(make_item(name_));
  }

  HRESULT EnqueueText(EventOpcode opcode, const char16_t* text) noexcept;

 private:
  bool IsConnected() const REQUIRES(lock_);

  mutable CriticalSection lock_;
  std::u16string name_ GUARDED_BY(lock_);
  std::deque<QueuedEvent> queue_ GUARDED_BY(lock_);
  // The records and batch entries in the queue.
  std::size_t queued_count_ GUARDED_BY(lock_) = 0;
  // The items at its front that belong to a flush, and so take no more records.
  std::size_t handed_over_ GUARDED_BY(lock_) = 0;
  HRESULT send_failure_ GUARDED_BY(lock_) = S_OK;
  // That of the master, which lives until the application has released this user.
  const DatabaseLink* link_ GUARDED_BY(lock_) = nullptr;
};

}  // namespace jxhist
