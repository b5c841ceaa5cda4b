/*
 * Judges the records read for a tag against the entries its journal accepted. Both audits look up
 * each record with Original, which marks the entry as read. An excerpt needs no more, while a
 * whole audit also walks the entries in order to find gaps and repeats, and then adds to the
 * tallies. Each audit holds the lock from start to end.
 */
#include "soak/event_journal.h"

#include <algorithm>
#include <cstddef>

#include "soak/report.h"

namespace jxhist::soak {

std::ostream& operator<<(std::ostream& out, const Occurrence& occurrence) {
  return out << "<kind " << static_cast<int>(occurrence.kind) << ">@" << occurrence.time;
}

void EventJournal::AuditExcerpt(std::span<const Occurrence> found) {
  const ScopedLock lock(lock_);
  for (const Occurrence& occurrence : found) Original(occurrence);
}

void EventJournal::AuditWhole(std::span<const Occurrence> found) {
  const ScopedLock lock(lock_);
  std::size_t stored = 0;
  Missing missing;
  auto next = entries_.begin();
  for (const Occurrence& occurrence : found) {
    const auto entry = Original(occurrence);
    if (entry == entries_.end()) continue;
    // Here next is one past the furthest entry matched. If it is 2 and entry 4 turns up, entries 2
    // and 3 need an excuse and next becomes 5.
    if (entry >= next) {
      missing += ExpectExcused(next, entry);
      next = entry + 1;
      ++stored;
    } else if (entry + 1 == next && occurrence.kind == EventKind::kEvent) {
      // A repeat passes only for a plain event, and only while its entry is the latest one
      // matched.
      Count(Tally::kEventsRepeated);
    } else {
      Breach(label(), " holds ", occurrence, " twice or out of order");
    }
  }
  missing += ExpectExcused(next, entries_.end());
  const std::size_t due = std::ranges::count_if(entries_, &Entry::IsDue);
  Count(Tally::kEventsAccepted, due);
  Count(Tally::kEventsRefused, entries_.size() - due);
  Count(Tally::kEventsStored, stored);
  Count(Tally::kEventsExcused, missing.excused);
  Count(Tally::kEventsLost, missing.lost);
}

EventJournal::Position EventJournal::Original(const Occurrence& occurrence) {
  const auto entry = At(occurrence.time);
  // The whole item is compared, so a record with the right time but another priority or
  // description is a breach too.
  if (entry == entries_.end() || entry->refused || entry->item != occurrence) {
    Breach(label(), " holds ", occurrence, ", which was not accepted");
    return entries_.end();
  }
  entry->was_read = true;
  return entry;
}

}  // namespace jxhist::soak
