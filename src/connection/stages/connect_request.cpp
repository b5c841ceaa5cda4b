#include "connection/stages/connect_request.h"

#include <utility>

#include "values/text.h"
#include "values/trace_name.h"

namespace jxhist {

void ConnectRequest::SetName(std::u16string_view text) {
  name = text;
  // A name that goes wrong after its computer is still registered there, so that the computer
  // refuses it and its user hears why it does not connect.
  auto [computer, process] = TraceName::GetOrigin(name);
  computer_ = std::move(computer);
  service_ = std::move(process);
}

bool ConnectRequest::GroupLess(const ConnectRequest& other) const {
  switch (stage) {
    case ConnectStage::kConnect:
      if (const int order = CompareNoCase(ComputerKey(), other.ComputerKey())) return order < 0;
      if (const int order = CompareNoCase(ServiceKey(), other.ServiceKey())) return order < 0;
      return is_trace && !other.is_trace;
    case ConnectStage::kRegister:
    case ConnectStage::kRegistrationReply:
      return registration < other.registration;
    case ConnectStage::kGetSocket:
      return CompareNoCase(server, other.server) < 0;
    case ConnectStage::kOpenDataBase:
      if (const int order = CompareNoCase(server, other.server)) return order < 0;
      return CompareNoCase(database, other.database) < 0;
    case ConnectStage::kSendTraceInfo:
      // A trace is opened on the socket that will use it, and each spelling has its own socket.
      if (server != other.server) return server < other.server;
      return CompareNoCase(database, other.database) < 0;
    case ConnectStage::kAttachMaster:
    case ConnectStage::kStart:
      break;
  }
  return false;
}

MasterKey ConnectRequest::Key() const {
  if (is_trace) return {MasterKind::kTrace, resolved_name, server, database};
  return {MasterKind::kEvents, name, server, database};
}

void ConnectRequest::ForgetUser() {
  is_logger = false;
  info = {.mask = TraceInfo::kName};
  user.reset();
}

}  // namespace jxhist
