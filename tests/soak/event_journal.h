#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "jxhist/event_record.h"
#include "soak/journal.h"

namespace jxhist::soak {

// An event, or the setting or resetting of an alarm.
struct Occurrence {
  friend bool operator==(const Occurrence&, const Occurrence&) = default;
  static bool IsStored() { return true; }

  EventKind kind = EventKind::kEvent;
  std::uint64_t time = 0;
  std::uint32_t priority = 0;
  std::u16string description;
};

std::ostream& operator<<(std::ostream& out, const Occurrence& occurrence);

// Holds the database to each accepted event of one tag at least once, and to each setting and
// resetting of an alarm exactly once.
class EventJournal : public Journal<Occurrence> {
 public:
  using Journal::Journal;

  // Any of the tag's records.
  void AuditExcerpt(std::span<const Occurrence> found);
  // All of them in time order, after the last logger has gone.
  void AuditWhole(std::span<const Occurrence> found);

 private:
  // The end, and a breach, if nothing like it was accepted.
  Position Original(const Occurrence& occurrence) REQUIRES(lock_);
};

}  // namespace jxhist::soak
