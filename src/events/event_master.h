#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "connection/master_base.h"
#include "connection/status_history.h"
#include "connection/user_set.h"
#include "events/event_user.h"
#include "jxhist/events.h"

namespace jxhist {

// The channel to the events of one database, which its event loggers and events objects share. It
// sends what they have queued, one request a flush, and hands them the server's answers.
class EventMaster final : public MasterBase {
 public:
  EventMaster(MasterManager& manager, MasterKey key);

  // A logger is an EventLogger, and any other user an EventsDBase.
  bool AttachUser(MasterUser& user, bool is_logger, const TraceInfo& info) override;
  void SetDataBaseHandle(DataBaseHandle handle) override;
  bool Start() override;
  void NotifyUsers(ConnectEvent event, HRESULT result, std::uint32_t extra) override;
  std::uint32_t UserCount() const override;
  std::uint32_t DetachUser(MasterUser& user) override;
  void Flush() override;
  void ProcessMessage(const MessageBuffer& message) override { QueueMessage(message); }

 private:
  using Users = std::vector<UserRef<EventUser>>;

  ~EventMaster() override = default;

  // The events objects, then the loggers.
  Users AllUsers() const;

  // Reopens the database if need be, and sends what is queued. After a failure the users keep their
  // items for the next time.
  void SendQueued() noexcept;
  HRESULT Send(const Users& loggers, const Users& readers) REQUIRES(flush_lock_);

  void DeliverMessage(const MessageBuffer& message) override;
  void DeliverRecords(ByteReader& body, EventsAnswer code);
  void DeliverCompletion(ByteReader& body, EventsAnswer code);
  void DeliverServerValue(ByteReader& body);

  UserSet<EventUser> loggers_;
  UserSet<EventUser> readers_;
  StatusHistory history_{{ConnectEvent::kDataBaseOpen}};

  // The database has been opened once. From then on a user that leaves has its queue sent.
  std::atomic<bool> opened_ = false;
  std::atomic<bool> started_ = false;

  // Held across a flush and the wait for its reply. No application code runs under it.
  CriticalSection flush_lock_;
  // The connection on which the server was told that there are loggers.
  ConnectionId loggers_announced_on_ GUARDED_BY(flush_lock_) = kNoConnection;
};

}  // namespace jxhist
