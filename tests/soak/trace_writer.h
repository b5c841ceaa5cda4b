#pragma once

#include <memory>

#include "soak/crew.h"
#include "soak/route.h"
#include "soak/trace_journal.h"

namespace jxhist::soak {

// Logs values of every kind to the journal's trace, through loggers of every kind.
std::unique_ptr<Actor> NewTraceWriter(Crew& crew, const Route& route, TraceJournal& journal,
                                      Random random);

}  // namespace jxhist::soak
