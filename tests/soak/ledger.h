#pragma once

#include <string>
#include <vector>

#include "soak/reading.h"
#include "soak/route.h"
#include "soak/watchdog.h"

namespace jxhist::soak {

// What the audits of the rounds found, so that it can be found again after the last fault: a later
// kill must not lose what an earlier round had stored. It keeps readings, not journals, because the
// journals of a long run would not fit.
class Ledger {
 public:
  void KeepTrace(std::u16string name, const Reading& reading) {
    traces_.push_back({std::move(name), reading});
  }
  void KeepTag(std::u16string name, const Reading& reading) {
    tags_.push_back({std::move(name), reading});
  }

  // Reads everything again through `route`, which is up, and prints how much that was.
  void AuditAgain(const Route& route, Watchdog& watchdog) const;

 private:
  struct Entry {
    std::u16string name;
    Reading reading;
  };

  std::vector<Entry> traces_;
  std::vector<Entry> tags_;
};

}  // namespace jxhist::soak
