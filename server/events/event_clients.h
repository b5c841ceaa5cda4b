#pragma once

#include <map>
#include <memory>

#include "jxsock/framing.h"
#include "server/connection.h"
#include "server/events/event_table.h"

namespace keldrin {

// The state of a database: the connections that have flushed events to it, and so may have loggers.
class EventClients {
 public:
  // The connection stays listed until it ends. For its own thread.
  void Add(Connection& connection);

  // Tells the logger that set an alarm of its acknowledgement, if it is connected.
  void ReportAcknowledgement(const AlarmOrigin& origin) const;

 private:
  class Line;

  std::map<jxhist::jxsock::SocketIdentity, std::weak_ptr<Line>> lines_;
};

}  // namespace keldrin
