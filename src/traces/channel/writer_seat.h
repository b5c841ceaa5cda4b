#pragma once

#include "platform/critical_section.h"
#include "traces/channel/trace_channel.h"
#include "traces/channel/trace_users.h"

namespace jxhist {

// The place of a PageMaster's one logger, and what the server knows of it. A logger that is leaving
// keeps the place, and the write permission, until it has sent its last values. Any thread but the
// receiving one may call it.
class WriterSeat {
 public:
  explicit WriterSeat(TraceChannel& channel) : channel_(channel) {}

  // False if the logger is closing or another one has the place.
  bool Take(WritingUser& logger, const TraceInfo& info);
  // The logger has been given its master, and may be flushed from now on.
  void MarkStarted(const MasterUser& logger);
  // True for the one caller that is to Vacate the place; false if `user` does not have it.
  bool BeginLeaving(const MasterUser& user);
  // Gives the write permission back, and lets the next logger in.
  void Vacate() noexcept;

  bool IsTaken() const;
  // Null if there is none, or it is leaving.
  UserRef<WritingUser> Logger() const;
  UserRef<WritingUser> StartedLogger() const;

  // The connect stages have opened the trace as its writer, with the attributes of `logger`.
  void SetHasInfo(const MasterUser& logger);
  // Whether the server has accepted the present logger as the writer, on whatever connection.
  bool IsRegistered() const;

  // The requests of the same names in PageMaster. E_UNEXPECTED while the place is vacant.
  HRESULT NewLogger();
  HRESULT RequestWritePermissions();
  HRESULT SetInfo(const TraceInfo& info);

 private:
  enum class State { kVacant, kAttached, kStarted, kLeaving };

  bool IsHeldBy(const MasterUser& user) const;
  void ReleaseWriter() REQUIRES(registration_lock_);

  TraceChannel& channel_;

  // Held across requests, and taken before `lock_`.
  mutable CriticalSection registration_lock_;
  ConnectionId permitted_on_ GUARDED_BY(registration_lock_) = kNoConnection;
  bool registered_ GUARDED_BY(registration_lock_) = false;

  mutable CriticalSection lock_;
  State state_ GUARDED_BY(lock_) = State::kVacant;
  // Holds no reference: a logger leaves before it can be destroyed.
  WritingUser* logger_ GUARDED_BY(lock_) = nullptr;
};

}  // namespace jxhist
