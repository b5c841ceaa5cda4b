#include "traces/channel/writer_seat.h"

#include <utility>

#include "connection/trace_info_codec.h"
#include "values/byte_writer.h"
#include "values/retry_for_memory.h"

namespace jxhist {

bool WriterSeat::Take(WritingUser& logger, const TraceInfo& info) {
  const ScopedLock lock(lock_);
  if (logger.IsClosing()) return false;
  if (state_ != State::kVacant) return logger_ == &logger;
  channel_.SetAttributes(info);
  logger_ = &logger;
  state_ = State::kAttached;
  return true;
}

void WriterSeat::MarkStarted(const MasterUser& logger) {
  const ScopedLock lock(lock_);
  if (logger_ == &logger && state_ == State::kAttached) state_ = State::kStarted;
}

bool WriterSeat::BeginLeaving(const MasterUser& user) {
  const ScopedLock lock(lock_);
  if (logger_ != &user || state_ == State::kLeaving) return false;
  state_ = State::kLeaving;
  return true;
}

void WriterSeat::Vacate() noexcept {
  const ScopedLock registering(registration_lock_);
  ReleaseWriter();
  registered_ = false;
  const ScopedLock lock(lock_);
  logger_ = nullptr;
  state_ = State::kVacant;
}

bool WriterSeat::IsTaken() const {
  const ScopedLock lock(lock_);
  return state_ != State::kVacant;
}

bool WriterSeat::IsHeldBy(const MasterUser& user) const {
  const ScopedLock lock(lock_);
  return logger_ == &user;
}

UserRef<WritingUser> WriterSeat::Logger() const {
  const ScopedLock lock(lock_);
  return state_ == State::kAttached ? HoldUser(*logger_) : StartedLogger();
}

UserRef<WritingUser> WriterSeat::StartedLogger() const {
  const ScopedLock lock(lock_);
  return state_ == State::kStarted ? HoldUser(*logger_) : nullptr;
}

void WriterSeat::SetHasInfo(const MasterUser& logger) {
  const ScopedLock registering(registration_lock_);
  permitted_on_ = channel_.opened_on();
  if (IsHeldBy(logger)) {
    registered_ = true;
  } else {
    ReleaseWriter();
  }
}

bool WriterSeat::IsRegistered() const {
  const ScopedLock registering(registration_lock_);
  return registered_;
}

HRESULT WriterSeat::NewLogger() {
  const ScopedLock registering(registration_lock_);
  HRESULT result = channel_.Reconnect();
  if (Succeeded(result) && permitted_on_ != channel_.opened_on()) {
    result = RequestWritePermissions();
  }
  if (Succeeded(result) && !registered_) {
    result = SetInfo(channel_.attributes());
    registered_ = Succeeded(result);
  }
  return result;
}

// Request: u32 receiver id, to which the server announces the permission
HRESULT WriterSeat::RequestWritePermissions() {
  const ScopedLock registering(registration_lock_);
  if (!IsTaken()) return E_UNEXPECTED;
  MessageBuffer request = NewTraceRequest(RequestCode::kRequestWritePermissions);
  ByteWriter(request).Write(channel_.receiver_id());
  if (const HRESULT result = channel_.Reconnect(); Failed(result)) return result;
  // Noted first: should the connection change on the way, the permission is asked for again.
  const ConnectionId connection = channel_.opened_on();
  const HRESULT result = channel_.Request(request).result();
  if (Succeeded(result)) permitted_on_ = connection;
  return result;
}

// Request: attribute block, without a name
HRESULT WriterSeat::SetInfo(const TraceInfo& info) {
  if ((info.mask & TraceInfo::kName) != 0) return E_FAIL;
  const ScopedLock registering(registration_lock_);
  if (!IsTaken()) return E_UNEXPECTED;
  TraceInfo merged = channel_.attributes();
  MergeTraceInfo(merged, info);
  channel_.SetAttributes(merged);

  MessageBuffer request = NewTraceRequest(RequestCode::kSetInfo);
  WriteAttributeBlock(request, info, {});
  return channel_.Request(request).result();
}

void WriterSeat::ReleaseWriter() {
  if (std::exchange(permitted_on_, kNoConnection) == kNoConnection) return;
  RetryForMemory([this] {
    MessageBuffer request = NewTraceRequest(RequestCode::kReleaseWriter);
    channel_.Post(request);
  });
}

}  // namespace jxhist
