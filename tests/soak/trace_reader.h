#pragma once

#include <memory>
#include <string>

#include "soak/crew.h"
#include "soak/reading.h"
#include "soak/route.h"
#include "soak/trace_journal.h"
#include "soak/watchdog.h"

namespace jxhist::soak {

// Reads the recent past of the journal's trace while it is written, with queries and queued reads,
// and has the journal judge what it gets.
std::unique_ptr<Actor> NewTraceReader(Crew& crew, const Route& route, TraceJournal& journal,
                                      Random random);

// Reads the whole of the journal's trace through a query and through its pages, which must agree,
// and has the journal judge it. The route is up and the loggers are gone.
Reading AuditTrace(const Route& route, TraceJournal& journal, Watchdog& watchdog);
// Reads the trace in both ways again, and expects what it found before.
void AuditTraceAgain(const Route& route, const std::u16string& name, const Reading& first,
                     Watchdog& watchdog);

}  // namespace jxhist::soak
