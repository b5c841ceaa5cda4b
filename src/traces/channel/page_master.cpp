// A PageMaster's dealings with the server and with the library's threads.

#include "traces/channel/page_master.h"

#include <utility>

#include "connection/master_manager.h"
#include "connection/trace_info_codec.h"
#include "values/byte_writer.h"

namespace jxhist {

PageMaster::PageMaster(MasterManager& manager, MasterKey key, PageCache& cache)
    : MasterBase(manager, std::move(key)),
      channel_(*this),
      pages_(channel_, cache),
      reads_(*this, pages_, readers_) {}

ComPtr<PageMaster> PageMaster::Of(const MasterUser& user) {
  return ComPtr<PageMaster>::Adopt(static_cast<PageMaster*>(user.bound_master().Detach()));
}

// Request: u32 mask of the fields wanted
HRESULT PageMaster::GetInfo(TraceInfo& info) {
  MessageBuffer request = NewTraceRequest(RequestCode::kGetInfo);
  ByteWriter(request).Write(info.mask);
  Reply reply = channel_.Request(request);
  return reply.failed() ? reply.result() : ReadInfoReply(reply.body(), info);
}

void PageMaster::SetTraceHandle(std::uint32_t handle, ConnectionId connection) {
  handle_adopted_ = channel_.AdoptHandle(handle, connection);
}

void PageMaster::SetHasInfo(const MasterUser& logger) {
  if (handle_adopted_) seat_.SetHasInfo(logger);
}

void PageMaster::RequestFlush() {
  if (!flush_requested_ && !flush_requested_.exchange(true)) manager().WakeLoggingThread();
}

bool PageMaster::WantsRegularFlush() const {
  return write_permission_ || !channel_.permission_announced() || flush_requested_ ||
         reopen_pending_;
}

void PageMaster::Flush() {
  if (!ready_) return;
  // Users hear that the connection is back even if none of them makes a request.
  if (reopen_pending_.exchange(false) && Failed(channel_.Reconnect()) &&
      link().connection() != kNoConnection) {
    reopen_pending_ = true;
  }
  if (const UserRef<WritingUser> logger = seat_.StartedLogger()) {
    logger->DrainQueue();
    logger->FlushPage();
  }
}

void PageMaster::QueueReadRequest(const ReadRequest& request) {
  reads_.Push(request);
  manager().WakeReadThread();
}

bool PageMaster::ServeReadRequest() { return reads_.ServeReadRequest(); }

bool PageMaster::HasReadRequests() const { return reads_.HasReadRequests(); }

void PageMaster::StatusReport(ConnectionState state) {
  if (state == ConnectionState::kBack) {
    reopen_pending_ = true;
    manager().WakeLoggingThread();
  }
  MasterBase::StatusReport(state);
}

// 'y'       u32 receiver id | u8 code | u8 write permission
// 'Q', 's'  the header of a reply, with the receiver id; after that of a 'Q', the update
void PageMaster::ProcessMessage(const MessageBuffer& message) {
  ByteReader reader(message.Bytes());
  const auto is = [&](ReplyCode code) {
    reader = ByteReader(message.Bytes());
    return VerifyMessageHeaders(reader, receiver_id(), code) == S_OK;
  };
  reader.Read<std::uint32_t>();
  if (reader.Read<ReplyCode>() == ReplyCode::kWritePermission) {
    const bool granted = reader.Read<std::uint8_t>() != 0;
    if (reader.ok()) write_permission_ = granted;
  } else if (is(ReplyCode::kMetablockUpdate)) {
    pages_.ProcessMetablockUpdate(reader);
  } else if (is(ReplyCode::kMetablocksChanged)) {
    pages_.Invalidate();
  }
}

}  // namespace jxhist
