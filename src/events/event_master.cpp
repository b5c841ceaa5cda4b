// How users come to an EventMaster and leave it, and how their queues are sent.

#include "events/event_master.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "values/retry_for_memory.h"

namespace jxhist {

EventMaster::EventMaster(MasterManager& manager, MasterKey key)
    : MasterBase(manager, std::move(key)) {}

// A late user too hears that the database is open: only then does it know that it is safe to leave.
bool EventMaster::AttachUser(MasterUser& user, bool is_logger, const TraceInfo& /*info*/) {
  if (!(is_logger ? loggers_ : readers_).Insert(static_cast<EventUser&>(user))) return true;
  if (opened_) user.SetMaster(this);
  history_.BeginReplay(user);
  while (const std::optional<ConnectStatus> status = history_.NextToReplay()) status->TellTo(user);
  return true;
}

void EventMaster::SetDataBaseHandle(DataBaseHandle /*handle*/) {
  for (const UserRef<EventUser>& user : AllUsers()) user->SetMaster(this);
  opened_ = true;
}

bool EventMaster::Start() {
  started_ = true;
  return true;
}

void EventMaster::NotifyUsers(ConnectEvent event, HRESULT result, std::uint32_t extra) {
  const std::uint32_t newcomer = history_.Record({event, result, extra});
  RetryForMemory([&] {
    for (const UserRef<EventUser>& user : AllUsers()) {
      if (user->user_id() != newcomer) user->Tell(event, result, extra);
    }
  });
}

std::uint32_t EventMaster::UserCount() const { return readers_.size() + loggers_.size(); }

std::uint32_t EventMaster::DetachUser(MasterUser& user) {
  const std::uint32_t count = UserCount();
  SendQueued();
  readers_.Erase(user);
  // The server learns at once that the last logger has gone.
  if (loggers_.Erase(user)) SendQueued();
  return count;
}

EventMaster::Users EventMaster::AllUsers() const {
  Users users = readers_.Snapshot();
  std::ranges::move(loggers_.Snapshot(), std::back_inserter(users));
  return users;
}

void EventMaster::Flush() {
  if (started_) SendQueued();
}

void EventMaster::SendQueued() noexcept {
  if (!opened_) return;
  RetryForMemory([this] {
    // Declared before the lock, because dropping a user may run application code.
    Users loggers;
    Users readers;
    const ScopedLock lock(flush_lock_);
    if (const HRESULT result = link().OpenDataBase(/*read_only=*/false); Failed(result))
      return result;
    // Readers first, so that a query never overtakes what was logged before it was asked.
    readers = readers_.Snapshot();
    for (const UserRef<EventUser>& reader : readers) reader->HandOverQueued();
    loggers = loggers_.Snapshot();
    for (const UserRef<EventUser>& logger : loggers) logger->HandOverQueued();
    const HRESULT result = Send(loggers, readers);
    ReportReconnected();
    return result;
  });
}

HRESULT EventMaster::Send(const Users& loggers, const Users& readers) {
  const DataBaseHandle database = link().handle();
  const bool announced = loggers_announced_on_ == database.connection;

  FlushRequest flush(database.value, receiver_id());
  if (!loggers.empty() && !announced) flush.AppendMarker(EventOpcode::kLoggersPresent);
  if (loggers.empty() && announced) flush.AppendMarker(EventOpcode::kLoggersGone);
  for (const UserRef<EventUser>& logger : loggers) logger->CollectQueued(flush);
  for (const UserRef<EventUser>& reader : readers) reader->CollectQueued(flush);
  if (flush.empty()) return S_OK;

  MessageBuffer request = std::move(flush).Finish();
  if (const Reply reply = link().Request(request, database.connection); reply.failed()) {
    for (const UserRef<EventUser>& logger : loggers) logger->KeepUnsent(reply.result());
    for (const UserRef<EventUser>& reader : readers) reader->KeepUnsent(reply.result());
    return reply.result();
  }
  loggers_announced_on_ = loggers.empty() ? kNoConnection : database.connection;
  for (const UserRef<EventUser>& logger : loggers) logger->RemoveSent();
  for (const UserRef<EventUser>& reader : readers) reader->RemoveSent();
  return S_OK;
}

}  // namespace jxhist
