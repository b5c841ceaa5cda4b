#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "connection/master_base.h"
#include "connection/master_factory.h"
#include "connection/notify_queue.h"
#include "connection/worker_threads.h"
#include "jxhist/com_ptr.h"
#include "platform/critical_section.h"

namespace jxhist {

class StagePipeline;

// The registry of masters, and the threads that connect and serve them.
//
// Locks are taken in this order: registry lock, first lock, notify queue. None is held across a
// request, a call into the application or the destruction of a master.
class MasterManager {
 public:
  // Starts the threads, or throws and leaves none running.
  MasterManager(KeldrinSocketManager& sockets, MasterFactory& factory);
  ~MasterManager();

  KeldrinSocketManager& sockets() const { return sockets_; }

  // Each starts to connect `user`, which hears of every step. With a server and a database the
  // registration is skipped. E_INVALIDARG if only one of them is given, or no name.
  HRESULT RequestConnection(std::u16string_view name, const TraceInfo& info, MasterUser& user,
                            bool is_logger, bool read_only, std::u16string_view server,
                            std::u16string_view database);
  HRESULT RequestEventConnection(std::u16string_view name, MasterUser& user, bool is_logger,
                                 std::u16string_view server, std::u16string_view database);
  // Detaches a closing user from its master, and has its request dropped.
  void CancelConnection(MasterUser& user) noexcept;

  // Each finds or creates the master of its own kind, whatever kind the key has.
  ComPtr<MasterBase> GetPageMaster(MasterKey key, bool& is_new);
  ComPtr<MasterBase> GetEventMaster(MasterKey key, bool& is_new);
  // Takes the master out of the registry, if it is there, so that its key gets a new one.
  void EraseMaster(MasterBase& master);

  // Any thread may call these, the receiving thread included.
  void WakeLoggingThread() { logging_thread_.Wake(); }
  void WakeConnectThread() { connect_thread_.Wake(); }
  void WakeReadThread() { read_thread_.Wake(); }
  // Has the NotifyThread call the master's ProcessQueuedMessages.
  void NotifyMaster(MasterBase& master);

  bool IsOnConnectThread() const { return connect_thread_.IsCurrent(); }
  bool IsOnNotifyThread() const { return notify_thread_.IsCurrent(); }

  // The passes of the threads.

  // Flushes the trace masters and then the event masters; if `fast`, only those that want it.
  void FlushLoggers(bool fast);
  // Returns the number of requests that are left for a timed retry.
  std::uint32_t ProcessConnectStages(const std::atomic<bool>& stop) noexcept;
  std::chrono::milliseconds TimeToConnectRetry() const;
  // Lets the next notified master deliver what it has queued. False if there is none.
  bool ServeNotifiedMaster();
  // Serves one read of each trace master, and says whether more are waiting.
  bool ServeReadRequests();

  // Returns when all four have ended.
  void StopThreads();

 private:
  friend class MasterBase;

  std::array<JxThread*, 4> Threads();
  MasterRegistry& RegistryOf(MasterKind kind) REQUIRES(first_lock_);
  ComPtr<MasterBase> GetMaster(const MasterKey& key, bool& is_new);
  ComPtr<MasterBase> FindMaster(MasterKind kind, const MasterOrder& order);
  template <typename Predicate>
  std::vector<ComPtr<MasterBase>> Collect(MasterKind kind, Predicate is_wanted);
  ComPtr<MasterBase> PopNotifiedMaster();

  // A master's reference count. Each returns the new count; at zero nothing here leads to the
  // master any more.
  std::uint32_t HoldMaster(MasterBase& master);
  std::uint32_t ReleaseMaster(MasterBase& master);

  KeldrinSocketManager& sockets_;
  MasterFactory& factory_;

  // Held across a find-or-create, so that one key never gets two masters.
  CriticalSection registry_lock_;
  // Also guards the reference count of every master.
  CriticalSection first_lock_;
  MasterRegistry trace_masters_ GUARDED_BY(first_lock_);
  MasterRegistry event_masters_ GUARDED_BY(first_lock_);
  NotifyQueue notify_queue_;

  LoggingThread logging_thread_{*this};
  ConnectThread connect_thread_{*this};
  NotifyThread notify_thread_{*this};
  RedThread read_thread_{*this};

  // Destroyed first, because its masters and connections use all the above until they are gone.
  const std::unique_ptr<StagePipeline> stages_;
};

}  // namespace jxhist
