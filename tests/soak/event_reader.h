#pragma once

#include <memory>
#include <string>

#include "soak/crew.h"
#include "soak/event_journal.h"
#include "soak/reading.h"
#include "soak/route.h"
#include "soak/watchdog.h"

namespace jxhist::soak {

// Queries the recent past of the journal's tag while it is written, has the journal judge what it
// gets, and acknowledges alarms.
std::unique_ptr<Actor> NewEventReader(Crew& crew, const Route& route, EventJournal& journal,
                                      Random random);

// Has the journal judge all the records of its tag. The route is up and the loggers are gone.
Reading AuditEvents(const Route& route, EventJournal& journal, Watchdog& watchdog);
// Reads them again, and expects what it found before.
void AuditEventsAgain(const Route& route, const std::u16string& name, const Reading& first,
                      Watchdog& watchdog);

}  // namespace jxhist::soak
