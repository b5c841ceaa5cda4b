#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "jxsock/framing.h"
#include "server/events/event.h"
#include "server/store.h"

// The table `events`, which has a row for each event and for each alarm. An alarm's reset and its
// acknowledgement complete its row.
namespace keldrin {

// Who set an alarm, and the number that the logger gave it. All of this outlasts a reconnect.
struct AlarmOrigin {
  jxhist::jxsock::SocketIdentity socket{};
  std::uint32_t channel = 0;
  std::uint32_t logger = 0;
  std::uint32_t alarm = 0;
};

void CreateEventTable(Store& store);

// Stores the event under a new id. An alarm that is stored already, with this origin and this set
// time, has been sent again because a reply was lost, and is passed over.
void AddEvent(Store& store, const Event& event, const std::optional<AlarmOrigin>& origin = {});

// These three ignore an id that they do not know, and what has been done before.

void ResetAlarm(Store& store, const Event& reset, const AlarmOrigin& origin);
// Returns the alarm's origin if its logger asked to be told.
std::optional<AlarmOrigin> AcknowledgeAlarm(Store& store, const Event& acknowledgement);
void DeleteEvent(Store& store, EventId id);

// Is given what a scan finds, in time order, until it returns false.
using EventVisitor = std::function<bool(const Event&, EventKind)>;

// Each event, and each set, reset and acknowledgement of an alarm, within [first, last].
void ScanHistory(Store& store, EventTime first, EventTime last, const EventVisitor& visit);
// The alarms that had been set by `time`, and not yet reset.
void ScanAlarmsSetAt(Store& store, EventTime time, const EventVisitor& visit);
// The alarms that still lack their reset or their acknowledgement.
void ScanOpenAlarms(Store& store, const EventVisitor& visit);

}  // namespace keldrin
