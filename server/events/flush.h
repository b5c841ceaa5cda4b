#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/events/event.h"
#include "server/events/event_table.h"
#include "server/events/query.h"
#include "server/request.h"

namespace keldrin {

// All that the users of one event channel ask for in one request.
struct Flush {
  // An event, or the set, reset or acknowledgement of an alarm.
  struct Logged {
    Event event;
    std::optional<AlarmOrigin> origin{};  // of a set or a reset
  };

  // Reads what follows the database handle, and refuses it unless it is well formed. The logged
  // records stay in the request, which outlives the flush.
  static Flush Read(Request& request);

  // Decodes the logged records one at a time, since there may be millions. It refuses the flush
  // when it comes to a malformed one, so the caller must be able to undo what `visit` has done.
  void ForEachLogged(const std::function<void(const Logged&)>& visit) const;

  jxhist::jxsock::SocketIdentity socket{};
  ReceiverId channel = 0;
  std::vector<jxhist::ByteSpan> record_sections;
  std::vector<std::u16string> texts;
  std::vector<Event> written;
  std::vector<EventId> deleted;
  // The answers to the writes and the deletes, for when they are committed.
  std::vector<jxhist::MessageBuffer> confirmations;
  std::vector<Query> queries;
};

}  // namespace keldrin
