#pragma once

#include <memory>

#include "soak/crew.h"
#include "soak/event_journal.h"
#include "soak/route.h"

namespace jxhist::soak {

// Logs events, and sets and resets alarms, with the journal's name as their tag.
std::unique_ptr<Actor> NewEventWriter(Crew& crew, const Route& route, EventJournal& journal,
                                      Random random);

}  // namespace jxhist::soak
