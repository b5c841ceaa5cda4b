/*
 * Lets the thread of one client send to the connection of another, which may be ending meanwhile.
 * The connection's state owns its Line, and the map holds it weakly under the client's identity.
 * The map has no lock of its own and relies on the caller's DatabaseLock.
 */
#include "server/events/event_clients.h"

#include "platform/critical_section.h"
#include "server/events/query.h"

namespace keldrin {

using jxhist::ScopedLock;

// A way to send on a connection that may end at any moment.
class EventClients::Line {
 public:
  // The state of a connection.
  struct Owner {
    // Waits for a Send in progress. Afterwards a thread that still holds the Line sends nothing.
    ~Owner() { line->Connect(nullptr); }

    const std::shared_ptr<Line> line = std::make_shared<Line>();
  };

  void Connect(Connection* connection) {
    const ScopedLock lock(lock_);
    connection_ = connection;
  }

  void Send(const jxhist::MessageBuffer& message) {
    const ScopedLock lock(lock_);
    if (connection_ != nullptr) connection_->Send(message);
  }

 private:
  jxhist::CriticalSection lock_;
  Connection* connection_ GUARDED_BY(lock_) = nullptr;
};

void EventClients::Add(Connection& connection) {
  const std::shared_ptr<Line>& line = connection.state<Line::Owner>().line;
  line->Connect(&connection);
  // Expired lines are swept when an identity is new. A client that reconnects just replaces its
  // old line.
  if (lines_.insert_or_assign(connection.hello().identity, line).second) {
    std::erase_if(lines_, [](const auto& entry) { return entry.second.expired(); });
  }
}

void EventClients::ReportAcknowledgement(const AlarmOrigin& origin) const {
  const auto found = lines_.find(origin.socket);
  if (found == lines_.end()) return;
  if (const auto line = found->second.lock()) {
    line->Send(NewEventMessage({origin.channel, origin.logger, origin.alarm},
                               jxhist::EventMessageCode::kServerValue));
  }
}

}  // namespace keldrin
