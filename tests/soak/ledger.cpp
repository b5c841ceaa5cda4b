/*
 * Goes through the traces and then the tags that the rounds left here, one at a time over the same
 * route, and hands each audit the reading taken after that item's own round.
 */
#include "soak/ledger.h"

#include <iostream>

#include "soak/event_reader.h"
#include "soak/trace_reader.h"

namespace jxhist::soak {

void Ledger::AuditAgain(const Route& route, Watchdog& watchdog) const {
  for (const Entry& trace : traces_) AuditTraceAgain(route, trace.name, trace.reading, watchdog);
  for (const Entry& tag : tags_) AuditEventsAgain(route, tag.name, tag.reading, watchdog);
  std::cout << "after the last fault, a kill -9 and restart of the server: read again "
            << traces_.size() << " traces of all rounds, each by a query and by its pages, and "
            << tags_.size() << " tags\n"
            << std::flush;
}

}  // namespace jxhist::soak
