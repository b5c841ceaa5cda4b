/*
 * Keeps the queue that the channel empties in steps: HandOverQueued fixes how many items at the
 * front belong to the flush, CollectQueued copies them into the request, and RemoveSent or
 * KeepUnsent settles them after the reply. The lock is released between the steps, so callers can
 * go on queueing during the wait.
 */
#include "events/event_user.h"

#include <utility>

#include "connection/master_base.h"
#include "connection/settings.h"
#include "values/boundary.h"
#include "values/text.h"

namespace jxhist {

void EventUser::HandOverQueued() {
  const ScopedLock lock(lock_);
  handed_over_ = queue_.size();
}

void EventUser::CollectQueued(FlushRequest& request) const {
  const ScopedLock lock(lock_);
  for (std::size_t index = 0; index < handed_over_; ++index) request.Append(queue_[index]);
}

void EventUser::RemoveSent() {
  const ScopedLock lock(lock_);
  for (; handed_over_ > 0; --handed_over_) {
    queued_count_ -= queue_.front().count;
    queue_.pop_front();
  }
  send_failure_ = S_OK;
}

void EventUser::KeepUnsent(HRESULT failure) {
  const ScopedLock lock(lock_);
  // The items need no repair: the next HandOverQueued counts them again, along with newer ones.
  if (handed_over_ > 0) send_failure_ = failure;
}

HRESULT EventUser::send_failure() const {
  const ScopedLock lock(lock_);
  return send_failure_;
}

bool EventUser::SetMaster(MasterBase* master) {
  const ScopedLock lock(lock_);
  link_ = &master->link();
  return true;
}

void EventUser::SetResolvedName(const std::u16string& name) {
  const ScopedLock lock(lock_);
  // A name that differs only in case changes nothing, so the user's own spelling stays.
  if (EqualNoCase(name, name_)) return;
  for (QueuedEvent& item : queue_) item.Rename(name);
  name_ = name;
}

std::u16string EventUser::name() const {
  const ScopedLock lock(lock_);
  return name_;
}

void EventUser::set_name(std::u16string_view name) {
  const ScopedLock lock(lock_);
  name_ = name;
}

HRESULT EventUser::Enqueue(QueuedEvent item) {
  // The overload that takes a callable already holds lock_ here, so the lock must be recursive.
  const ScopedLock lock(lock_);
  // With a limit of 100 and no connection, the 101st record is still taken and the 102nd refused.
  if (queued_count_ > GetMaxQueueSize() && !IsConnected()) return ZELTO_E_QUEUE_FULL;
  // A handed-over item must not grow: RemoveSent would discard the added record though the request
  // never held it.
  const bool absorbed = queue_.size() > handed_over_ && queue_.back().Absorb(item);
  if (!absorbed) queue_.push_back(std::move(item));
  ++queued_count_;
  return S_OK;
}

HRESULT EventUser::EnqueueText(EventOpcode opcode, const char16_t* text) noexcept {
  if (text == nullptr) return E_INVALIDARG;
  return NoThrow([&] { return Enqueue(TextItem(opcode, text)); });
}

// The link knows at once, while word of a loss may still be on its way to this user.
bool EventUser::IsConnected() const { return link_ != nullptr && link_->IsOpen(); }

}  // namespace jxhist
