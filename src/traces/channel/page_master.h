#pragma once

#include <atomic>
#include <cstdint>

#include "connection/master_base.h"
#include "connection/status_history.h"
#include "connection/user_set.h"
#include "traces/channel/trace_channel.h"
#include "traces/channel/trace_pages.h"
#include "traces/channel/trace_users.h"
#include "traces/channel/writer_seat.h"
#include "traces/reading/read_queue.h"

namespace jxhist {

// The channel to one trace, which all its readers and its one logger share.
class PageMaster final : public MasterBase {
 public:
  PageMaster(MasterManager& manager, MasterKey key, PageCache& cache);

  // The master that a trace or a logger is bound to, or null. It may not have started.
  static ComPtr<PageMaster> Of(const MasterUser& user);

  TraceChannel& channel() { return channel_; }
  TracePages& pages() { return pages_; }
  ReadQueue& reads() { return reads_; }

  // For readers.

  HRESULT GetInfo(TraceInfo& info);
  // Leaves the request for the RedThread.
  void QueueReadRequest(const ReadRequest& request);
  // The readers' half of Start, for a callback that cannot wait for it. Only on the ConnectThread.
  bool StartReaders();

  // For the logger.

  // Makes this client the trace's writer and sends the logger's attributes, as far as the server
  // does not know both already.
  HRESULT NewLogger();
  HRESULT RequestWritePermissions() { return seat_.RequestWritePermissions(); }
  // E_FAIL for a mask with kName.
  HRESULT SetInfo(const TraceInfo& info) { return seat_.SetInfo(info); }
  // Has the LoggingThread visit this master soon, and at every pass until the request is cleared.
  void RequestFlush();
  void ClearFlushRequest() { flush_requested_ = false; }

  // MasterBase. A logger is a WritingUser, and any other user a ReadingUser.

  bool AttachUser(MasterUser& user, bool is_logger, const TraceInfo& info) override;
  void SetTraceHandle(std::uint32_t handle, ConnectionId connection) override;
  void SetHasInfo(const MasterUser& logger) override;
  void SetPermissionAnnounced() override { channel_.SetPermissionAnnounced(); }
  bool Start() override;
  void NotifyUsers(ConnectEvent event, HRESULT result, std::uint32_t extra) override;
  std::uint32_t UserCount() const override;
  std::uint32_t DetachUser(MasterUser& user) override;
  void Flush() override;
  bool WantsRegularFlush() const override;
  bool ServeReadRequest() override;
  bool HasReadRequests() const override;
  void StatusReport(ConnectionState state) override;
  void ProcessMessage(const MessageBuffer& message) override;

 private:
  static constexpr ConnectStatus kTraceIsOpen{ConnectEvent::kTraceOpen};

  ~PageMaster() override = default;
  void OnFinalRelease() override { channel_.ReleaseTrace(); }

  bool AttachReader(ReadingUser& reader);
  bool AttachLogger(WritingUser& logger, const TraceInfo& info);
  bool StartLogger(WritingUser& logger);
  void Replay(const MasterUser& newcomer, auto tell);
  void TellLogger(WritingUser& logger, const ConnectStatus& status);
  void RemoveTraceUser(MasterUser& user);
  void ReleaseForLogger(WritingUser& logger);

  TraceChannel channel_;
  TracePages pages_;
  UserSet<ReadingUser> readers_;
  ReadQueue reads_;
  WriterSeat seat_{channel_};
  StatusHistory history_{kTraceIsOpen};

  // The metablock table has been loaded, and readers are served.
  std::atomic<bool> ready_ = false;
  std::atomic<bool> reopen_pending_ = false;
  std::atomic<bool> write_permission_ = false;
  std::atomic<bool> flush_requested_ = false;

  // Only the ConnectThread uses these.
  bool handle_adopted_ = false;
  std::uint32_t logger_told_open_ = 0;
};

}  // namespace jxhist
