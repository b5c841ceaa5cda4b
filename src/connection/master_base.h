#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "connection/database_link.h"
#include "connection/master_key.h"
#include "connection/message_queue.h"
#include "connection/socket_receiver.h"
#include "jxhist/connect_event.h"
#include "jxhist/trace_info.h"

namespace jxhist {

class MasterBase;
class MasterManager;
class MasterUser;

// The masters of one kind. It holds no references: a master leaves it with its last one.
using MasterRegistry = std::map<MasterOrder, MasterBase*>;

// The channel that all users of one MasterKey share. The two kinds have in common the reference
// count, the link to the database, and the road from the receiving thread to the NotifyThread.
class MasterBase : public SocketReceiver {
 public:
  const MasterKey& key() const { return key_; }
  DatabaseLink& link() { return link_; }

  // The count starts at zero and changes under the manager's first lock. The last Release takes the
  // master out of the registry and then, outside that lock, calls OnFinalRelease, closes the link
  // and destroys it. The receiving thread never holds a reference.
  std::uint32_t AddRef();
  std::uint32_t Release();

  // The connect stages, on the ConnectThread. When the connection is lost before the master has
  // started, they go back to opening the database, so all from SetDataBaseHandle on may repeat.

  // Takes the user on, and calls its SetMaster if the master has started. False refuses it for now.
  virtual bool AttachUser(MasterUser& user, bool is_logger, const TraceInfo& info) = 0;
  // Takes the server's socket and registers with it.
  HRESULT SetSocket() { return link_.Connect(this); }
  // The link has opened the database. Called before the users are told so.
  virtual void SetDataBaseHandle(DataBaseHandle /*handle*/) {}
  // The trace was opened on `connection`. This and the next two come before the users are told so.
  virtual void SetTraceHandle(std::uint32_t /*handle*/, ConnectionId /*connection*/) {}
  // It was opened as its writer, with the attributes of `logger`, which may have left since.
  virtual void SetHasInfo(const MasterUser& /*logger*/) {}
  // The server announces write permission with messages of its own.
  virtual void SetPermissionAnnounced() {}
  // Hands the master to its users. False means not yet.
  virtual bool Start() = 0;

  // Tells every user, on the caller's thread, which holds no lock.
  virtual void NotifyUsers(ConnectEvent event, HRESULT result, std::uint32_t extra) = 0;
  virtual std::uint32_t UserCount() const = 0;
  // Sends what the closing user still holds, if it can, and forgets the user, attached or not. Any
  // thread but the receiving one may call it, at any stage, also from a callback.
  virtual std::uint32_t DetachUser(MasterUser& user) = 0;

  // On the LoggingThread: sends what the users have queued.
  virtual void Flush() = 0;
  // Whether a regular pass visits the master. Asked under the first lock, so it takes no lock.
  virtual bool WantsRegularFlush() const { return true; }

  // On the RedThread: serves one queued read, and says whether more are waiting.
  virtual bool ServeReadRequest() { return false; }
  // Asked under the first lock, so it takes no lock.
  virtual bool HasReadRequests() const { return false; }

  // A loss is queued for the users as kDisconnected, once. A return wakes the ConnectThread.
  void StatusReport(ConnectionState state) override;
  // The handles are good again: queues kReconnected if the users were told of the loss and the link
  // is still open. The last connect stage calls it too.
  void ReportReconnected();
  // On the NotifyThread: delivers the queued messages and events in the order they came.
  void ProcessQueuedMessages();

 protected:
  MasterBase(MasterManager& manager, MasterKey key);
  virtual ~MasterBase();

  MasterManager& manager() const { return manager_; }
  const DatabaseLink& link() const { return link_; }

  // Hands a message from the receiving thread to DeliverMessage, on the NotifyThread.
  void QueueMessage(const MessageBuffer& message);
  virtual void DeliverMessage(const MessageBuffer& /*message*/) {}

  // The last chance to send: the link is still open. It takes no new reference to the master.
  virtual void OnFinalRelease() {}

 private:
  friend class MasterManager;

  // False if there was no memory for the entry.
  bool Enqueue(const auto& make_entry);

  MasterManager& manager_;
  const MasterKey key_;
  DatabaseLink link_;
  MessageQueue queue_;

  // The manager keeps these two, under its first lock.
  std::uint32_t references_ = 0;
  std::optional<MasterRegistry::iterator> entry_;

  // Keeps the queued events in the order of the changes that they report.
  CriticalSection status_lock_;
  bool loss_reported_ GUARDED_BY(status_lock_) = false;
};

}  // namespace jxhist
