#pragma once

#include <memory>

#include "soak/crew.h"
#include "soak/route.h"
#include "soak/trace_journal.h"

namespace jxhist::soak {

// Reads the recent past of the journal's trace while it is written, with queries and queued reads,
// and has the journal judge what it gets.
std::unique_ptr<Actor> NewTraceReader(Crew& crew, const Route& route, TraceJournal& journal,
                                      Random random);

// Has the journal judge the whole of its trace. The route is up and the loggers are gone.
void AuditTrace(const Route& route, TraceJournal& journal);

}  // namespace jxhist::soak
