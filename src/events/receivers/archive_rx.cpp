#include "events/receivers/archive_rx.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "values/boundary.h"

namespace jxhist {
namespace {

constexpr std::size_t kRecordsPerWrite = 100;
constexpr std::size_t kIdsPerDelete = 250;

}  // namespace

template <typename Item>
HRESULT ArchiveRX::Unacknowledged::Send(IZeltoEventsEdit& target, Request<Item> request,
                                        const std::vector<Item>& items, std::size_t limit) {
  for (std::size_t first = 0; first < items.size(); first += limit) {
    const auto count = static_cast<std::uint32_t>(std::min(limit, items.size() - first));
    const HRESULT result = (target.*request)(NewTag(), count, &items[first]);
    if (Failed(result)) return result;
  }
  return S_OK;
}

void ArchiveRX::SetTarget(IZeltoEventsEdit* target) {
  // Outlives the lock, because the last release of the old target waits for its server.
  ComPtr<IZeltoEventsEdit> other(target);
  const ScopedLock lock(lock_);
  std::swap(target_, other);
}

void ArchiveRX::DeleteArchived() {
  const ScopedLock lock(lock_);
  if (Failed(result_)) return;
  Check(IsOver(Phase::kWrite) ? SendDeletes() : E_UNEXPECTED);
  all_deletes_sent_ = true;
  EventOf(Phase::kDelete).Set();
}

// An events object sends its queue in order, so a query is answered only after what was queued
// before it. This one finds nothing, and is known even to a server too old to write records.
void ArchiveRX::ConfirmQueued(IZeltoEventsEdit& events) {
  constexpr std::uint64_t kEndOfTime = std::numeric_limits<std::int64_t>::max();
  constexpr EventFilter kNoAlarms{.flags = EventFilter::kSystemEvents};
  const ScopedLock lock(lock_);
  Check(events.QueryAtTime(kEndOfTime, &kNoAlarms, writes_.NewTag()));
}

void ArchiveRX::Check(HRESULT result) {
  const ScopedLock lock(lock_);
  if (Succeeded(result) || Failed(result_)) return;
  result_ = result;
  for (Event& event : events_) event.Set();
}

bool ArchiveRX::IsOver(Phase phase) const {
  const ScopedLock lock(lock_);
  if (Failed(result_)) return true;
  switch (phase) {
    case Phase::kQuery:
      return query_ended_;
    case Phase::kWrite:
      return query_ended_ && writes_.empty();
    case Phase::kDelete:
      return all_deletes_sent_ && deletes_.empty();
  }
  return true;
}

void ArchiveRX::Wait(Phase phase, std::chrono::milliseconds timeout) {
  EventOf(phase).WaitFor(timeout);
}

HRESULT ArchiveRX::result() const {
  const ScopedLock lock(lock_);
  return result_;
}

void ArchiveRX::OnData(std::uint32_t seq, EventsAnswer code, std::uint32_t count,
                       const EventRecord* records, const EventKind* /*kinds*/) {
  const ScopedLock lock(lock_);
  switch (code) {
    case EventsAnswer::kQueryRecords:
      Check(NoThrow([&] { return Copy({records, count}); }));
      EventOf(Phase::kQuery).Set();
      break;
    case EventsAnswer::kQueryEnded:
      query_ended_ = true;
      EventOf(Phase::kQuery).Set();
      EventOf(Phase::kWrite).Set();
      break;
    case EventsAnswer::kRecordsWritten:
    case EventsAnswer::kRecordsAtTime:  // the answer to ConfirmQueued
      writes_.Acknowledge(seq);
      EventOf(Phase::kWrite).Set();
      break;
    case EventsAnswer::kEventsDeleted:
      deletes_.Acknowledge(seq);
      EventOf(Phase::kDelete).Set();
      break;
    default:
      break;
  }
}

// A step of connecting that fails would be repeated for ever, so it ends the archive as well.
void ArchiveRX::OnNotify(ConnectEvent event, HRESULT result, std::uint32_t /*extra*/) {
  Check(event == ConnectEvent::kDisconnected ? ZELTO_E_DISCONNECTED : result);
}

HRESULT ArchiveRX::Copy(std::span<const EventRecord> batch) {
  const ScopedLock lock(lock_);
  // A query that was sent again is answered again, when the target may be the source already.
  if (IsOver(Phase::kQuery) || !target_) return S_OK;

  // An alarm comes once for each of its times, and every time it is whole.
  std::vector<EventRecord> fresh;
  for (const EventRecord& record : batch) {
    if ((record.mask & EventRecord::kSystemEvent) != 0) continue;
    if (archived_ids_.insert(record.eventId).second) fresh.push_back(record);
  }
  return writes_.Send(*target_, &IZeltoEventsEdit::WriteRecords, fresh, kRecordsPerWrite);
}

HRESULT ArchiveRX::SendDeletes() {
  if (!target_) return S_OK;
  const std::vector<std::uint64_t> ids(archived_ids_.begin(), archived_ids_.end());
  return deletes_.Send(*target_, &IZeltoEventsEdit::DeleteEvents, ids, kIdsPerDelete);
}

}  // namespace jxhist
