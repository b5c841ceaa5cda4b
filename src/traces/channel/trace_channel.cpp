#include "traces/channel/trace_channel.h"

#include "connection/master_base.h"
#include "connection/stages/open_traces_messages.h"
#include "connection/trace_info_codec.h"
#include "values/byte_writer.h"

namespace jxhist {
namespace {

constexpr std::size_t kDataBaseHandleOffset = 5;
constexpr std::size_t kTraceHandleOffset = 9;

}  // namespace

MessageBuffer NewTraceRequest(RequestCode code) {
  MessageBuffer request = NewRequest(code);
  ByteWriter(request).Write<std::uint32_t>(0).Write<std::uint32_t>(0);
  return request;
}

void TraceChannel::WriteHandles(MessageBuffer& request, std::uint32_t trace_handle) const {
  ByteWriter writer(request);
  writer.Patch(kDataBaseHandleOffset, master_.link().handle().value);
  writer.Patch(kTraceHandleOffset, trace_handle);
}

Reply TraceChannel::Request(MessageBuffer& request) {
  const ScopedLock lock(request_lock_);
  if (const HRESULT result = Reconnect(); Failed(result)) return Reply(result);
  return RequestOn(opened_on_, request);
}

Reply TraceChannel::RequestOn(ConnectionId connection, MessageBuffer& request) {
  const ScopedLock lock(request_lock_);
  WriteHandles(request, trace_handle_);
  return master_.link().Request(request, connection);
}

std::vector<PendingReply> TraceChannel::SendTogether(std::span<MessageBuffer> requests) {
  const ScopedLock lock(request_lock_);
  if (!IsOpen()) return FailedReplies(requests.size(), ZELTO_E_DISCONNECTED);
  for (MessageBuffer& request : requests) WriteHandles(request, trace_handle_);
  return master_.link().SendTogether(requests, opened_on_);
}

void TraceChannel::Post(MessageBuffer& request) {
  const ScopedLock lock(request_lock_);
  if (!IsOpen()) return;
  WriteHandles(request, trace_handle_);
  master_.link().Post(request, opened_on_);
}

bool TraceChannel::IsOpen() const {
  const ConnectionId opened_on = opened_on_;
  return opened_on != kNoConnection && opened_on == master_.link().connection();
}

HRESULT TraceChannel::Reconnect() {
  if (IsOpen()) return S_OK;
  const ScopedLock lock(request_lock_);
  if (IsOpen()) return S_OK;
  // The first opening belongs to the connect stages.
  if (opened_on_ == kNoConnection) return ZELTO_E_DISCONNECTED;
  HRESULT result = master_.link().OpenDataBase(/*read_only=*/false);
  if (Succeeded(result)) result = OpenTrace();
  if (Failed(result)) return result;
  master_.ReportReconnected();
  return S_OK;
}

// Request: u32 database handle | attribute block | u8 writer | u32 receiver id
// Reply:   u32 trace handle | u8 new trace | u8 capabilities, which may be missing
//
// It always opens as a reader, so that another process's writer cannot lock the readers out.
HRESULT TraceChannel::OpenTrace() {
  const DataBaseHandle database = master_.link().handle();
  TraceInfo info = attributes();
  info.mask |= TraceInfo::kName;
  MessageBuffer request = NewRequest(RequestCode::kOpenTrace);
  ByteWriter(request).Write(database.value);
  WriteAttributeBlock(request, info, master_.key().name);
  ByteWriter(request).Write(kAsReader).Write(master_.receiver_id());

  Reply reply = master_.link().Request(request, database.connection);
  const auto handle = reply.body().Read<std::uint32_t>();
  const bool is_new = reply.body().Read<std::uint8_t>() != 0;
  if (const HRESULT result = reply.Finish(); Failed(result)) return result;
  if ((reply.body().Peek<std::uint8_t>() & kPermissionAnnounced) != 0) SetPermissionAnnounced();
  trace_handle_ = handle;
  opened_on_ = database.connection;
  return is_new ? ZELTO_S_NEW_TRACE : S_OK;
}

bool TraceChannel::AdoptHandle(std::uint32_t handle, ConnectionId connection) {
  const ScopedLock lock(request_lock_);
  if (connection > opened_on_) {
    trace_handle_ = handle;
    opened_on_ = connection;
    return true;
  }
  MessageBuffer release = NewTraceRequest(RequestCode::kReleaseTrace);
  WriteHandles(release, handle);
  master_.link().Post(release, connection);
  return false;
}

void TraceChannel::ReleaseTrace() {
  MessageBuffer request = NewTraceRequest(RequestCode::kReleaseTrace);
  Post(request);
}

std::uint32_t TraceChannel::receiver_id() const { return master_.receiver_id(); }

TraceInfo TraceChannel::attributes() const {
  const ScopedLock lock(attributes_lock_);
  return attributes_;
}

void TraceChannel::SetAttributes(const TraceInfo& info) {
  const ScopedLock lock(attributes_lock_);
  attributes_ = info;
  attributes_.mask &= ~TraceInfo::kName;
  attributes_.name = nullptr;
}

}  // namespace jxhist
