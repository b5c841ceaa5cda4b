#pragma once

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

  // Reads what follows the database handle, and refuses it unless all of it is well formed.
  static Flush Read(Request& request);

  std::vector<Logged> logged;
  std::vector<std::u16string> texts;
  std::vector<Event> written;
  std::vector<EventId> deleted;
  // The answers to the writes and the deletes, for when they are committed.
  std::vector<jxhist::MessageBuffer> confirmations;
  std::vector<Query> queries;
};

}  // namespace keldrin
