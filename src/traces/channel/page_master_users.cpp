// How users come to a PageMaster, hear from it and leave it.

#include "traces/channel/page_master.h"
#include "values/boundary.h"
#include "values/debug_trace.h"
#include "values/retry_for_memory.h"

namespace jxhist {

void PageMaster::Replay(const MasterUser& newcomer, auto tell) {
  history_.BeginReplay(newcomer);
  while (const std::optional<ConnectStatus> status = history_.NextToReplay()) tell(*status);
}

bool PageMaster::AttachUser(MasterUser& user, bool is_logger, const TraceInfo& info) {
  return is_logger ? AttachLogger(static_cast<WritingUser&>(user), info)
                   : AttachReader(static_cast<ReadingUser&>(user));
}

// A late user, reader or logger, gets its master before the earlier events are replayed to it, so
// that it can already use its trace in the callback that hears kTraceOpen.
bool PageMaster::AttachReader(ReadingUser& reader) {
  if (!readers_.Insert(reader)) return false;
  if (ready_) reader.SetMaster(this);
  Replay(reader, [&](const ConnectStatus& status) { status.TellTo(reader); });
  return true;
}

bool PageMaster::AttachLogger(WritingUser& logger, const TraceInfo& info) {
  if (!seat_.Take(logger, info)) return false;
  if (ready_ && !StartLogger(logger)) {
    if (seat_.BeginLeaving(logger)) seat_.Vacate();
    return false;
  }
  Replay(logger, [&](const ConnectStatus& status) { TellLogger(logger, status); });
  return true;
}

bool PageMaster::StartReaders() {
  if (ready_) return true;
  if (!channel_.IsOpen() || Failed(pages_.EnumerateMetablocks())) return false;
  for (const UserRef<ReadingUser>& reader : readers_.Snapshot()) reader->SetMaster(this);
  ready_ = true;
  return true;
}

bool PageMaster::StartLogger(WritingUser& logger) {
  if (Failed(NewLogger()) || !logger.SetMaster(this)) return false;
  seat_.MarkStarted(logger);
  return true;
}

// The readers are served from here on, even while the server turns the logger away.
bool PageMaster::Start() {
  if (!StartReaders()) return false;
  const UserRef<WritingUser> logger = seat_.Logger();
  if (!logger || seat_.StartedLogger()) return true;
  if (!StartLogger(*logger)) return false;
  if (logger_told_open_ != logger->user_id()) TellLogger(*logger, kTraceIsOpen);
  return true;
}

void PageMaster::NotifyUsers(ConnectEvent event, HRESULT result, std::uint32_t extra) {
  const ConnectStatus status{event, result, extra};
  const std::uint32_t newcomer = history_.Record(status);
  RetryForMemory([&] {
    for (const UserRef<ReadingUser>& reader : readers_.Snapshot()) {
      if (reader->user_id() != newcomer) status.TellTo(*reader);
    }
  });
  if (const UserRef<WritingUser> logger = seat_.Logger(); logger && logger->user_id() != newcomer) {
    TellLogger(*logger, status);
  }
}

// To a logger, kTraceOpen promises that releasing it loses nothing, and that it can wait for room.
// That holds only once the server has accepted it as the writer, and it has its master.
void PageMaster::TellLogger(WritingUser& logger, const ConnectStatus& status) {
  if (status.event == ConnectEvent::kTraceOpen) {
    if (status != kTraceIsOpen || !seat_.IsRegistered() || !logger.SetMaster(this)) return;
    logger_told_open_ = logger.user_id();
  }
  status.TellTo(logger);
}

std::uint32_t PageMaster::UserCount() const { return readers_.size() + (seat_.IsTaken() ? 1 : 0); }

std::uint32_t PageMaster::DetachUser(MasterUser& user) {
  if (seat_.BeginLeaving(user)) {
    ReleaseForLogger(static_cast<WritingUser&>(user));
  } else {
    RemoveTraceUser(user);
  }
  return UserCount();
}

void PageMaster::RemoveTraceUser(MasterUser& user) {
  if (readers_.Erase(user)) reads_.EraseRequestsOf(user);
}

void PageMaster::ReleaseForLogger(WritingUser& logger) {
  IgnoreExceptions([&] {
    if (Succeeded(RetryForMemory([this] { return NewLogger(); }))) logger.FlushAll();
  });
  ClearFlushRequest();
  seat_.Vacate();
}

HRESULT PageMaster::NewLogger() {
  DebugTrace("PageMaster::NewLogger()\n");
  return seat_.NewLogger();
}

}  // namespace jxhist
