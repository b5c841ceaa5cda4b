#pragma once

#include <cstddef>
#include <cstdint>

#include "connection/database_link.h"
#include "connection/reply.h"

namespace jxhist {

// A request about an open trace starts with
//
//   u32 id | u8 code | u32 database handle | u32 trace handle
inline constexpr std::size_t kTraceRequestPrefixSize = 13;

// That prefix, with the handles left for TraceChannel to fill in.
MessageBuffer NewTraceRequest(RequestCode code);

// The open trace of a PageMaster: its handles, and the one request that is in flight on them.
class TraceChannel {
 public:
  // Sends a request from NewTraceRequest and waits for its reply. If the connection has come back,
  // the database and the trace are reopened first; the request always carries the current handles.
  // ZELTO_E_DISCONNECTED while the connection is down. The request stays fit to be sent again.
  Reply Request(MessageBuffer& request);

  // Sends a request that is not answered, unless the handles are lost.
  void Post(MessageBuffer& request);

  // Reopens the database and the trace if the connection has come back. S_OK if the trace is open.
  HRESULT Reconnect();

  // The connection on which the trace was last opened. When it changes, the server has forgotten
  // that this client is the writer, and updates may have been missed. Never waits for a request.
  ConnectionId opened_on() const;
  // Whether the trace is open on the present connection. Never waits for a request.
  bool IsOpen() const;
};

}  // namespace jxhist
