#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "connection/database_link.h"
#include "connection/reply.h"
#include "jxhist/trace_info.h"
#include "platform/critical_section.h"

namespace jxhist {

class MasterBase;

// A request about an open trace starts with
//
//   u32 id | u8 code | u32 database handle | u32 trace handle
inline constexpr std::size_t kTraceRequestPrefixSize = 13;

// That prefix, with the handles left for TraceChannel to fill in.
MessageBuffer NewTraceRequest(RequestCode code);

// The open trace of a PageMaster: its handles, and the one request that is in flight on them.
class TraceChannel {
 public:
  explicit TraceChannel(MasterBase& master) : master_(master) {}

  // Sends a request from NewTraceRequest and waits for its reply. If the connection has come back,
  // the database and the trace are reopened first; the request always carries the current handles.
  // ZELTO_E_DISCONNECTED while the connection is down. The request stays fit to be sent again.
  Reply Request(MessageBuffer& request);
  // The same for a request that is right only on `connection`. It reopens nothing, and fails with
  // ZELTO_E_DISCONNECTED if that connection has ended.
  Reply RequestOn(ConnectionId connection, MessageBuffer& request);
  // Sends requests from NewTraceRequest, which leave together, and leaves the waits for later. It
  // holds the request lock only while it sends, so other requests may go out while the replies are
  // awaited. It reopens nothing: the replies fail with ZELTO_E_DISCONNECTED if the trace is not
  // open.
  std::vector<PendingReply> SendTogether(std::span<MessageBuffer> requests);

  // Sends a request that is not answered, unless the handles are lost.
  void Post(MessageBuffer& request);

  // Reopens the database and the trace if the connection has come back. S_OK if the trace is open.
  HRESULT Reconnect();

  // The connection on which the trace was last opened. When it changes, the server has forgotten
  // that this client is the writer, and updates may have been missed. Never waits for a request.
  ConnectionId opened_on() const { return opened_on_; }
  // Whether the trace is open on the present connection. Never waits for a request.
  bool IsOpen() const;

  // Takes the handle that the connect stages obtained. If a request has meanwhile reopened the
  // trace on that connection, the second handle is given back and the result is false.
  bool AdoptHandle(std::uint32_t handle, ConnectionId connection);
  void ReleaseTrace();

  // The attributes of the latest logger, without its name. Reopening sends them along.
  TraceInfo attributes() const;
  void SetAttributes(const TraceInfo& info);

  // The id under which the server sends this trace's messages.
  std::uint32_t receiver_id() const;

  // Whether the server announces write permission with messages of its own.
  bool permission_announced() const { return permission_announced_; }
  void SetPermissionAnnounced() { permission_announced_ = true; }

 private:
  HRESULT OpenTrace() REQUIRES(request_lock_);
  void WriteHandles(MessageBuffer& request, std::uint32_t trace_handle) const;

  MasterBase& master_;

  // Held across a request.
  CriticalSection request_lock_;
  std::uint32_t trace_handle_ GUARDED_BY(request_lock_) = 0;
  // Changes only under the request lock.
  std::atomic<ConnectionId> opened_on_ = kNoConnection;
  std::atomic<bool> permission_announced_ = false;

  mutable CriticalSection attributes_lock_;
  TraceInfo attributes_ GUARDED_BY(attributes_lock_);
};

}  // namespace jxhist
