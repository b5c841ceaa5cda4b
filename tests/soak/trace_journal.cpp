#include "soak/trace_journal.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "soak/report.h"

namespace jxhist::soak {
namespace {

// Half a step, and a little for rounding.
constexpr double kQuantumTolerance = 0.5001;
constexpr std::size_t kTextShown = 12;

}  // namespace

std::ostream& operator<<(std::ostream& out, const Point& point) {
  const char* narrow = nullptr;
  const char16_t* wide = nullptr;
  if (double number = 0; point.value.GetDouble(&number)) {
    out << number;
  } else if (point.value.GetAnsiString(&narrow) && narrow != nullptr) {
    out << '"' << std::string_view(narrow).substr(0, kTextShown) << "\"...";
  } else if (point.value.GetUnicodeString(&wide) && wide != nullptr) {
    out << "<wide text of " << std::u16string_view(wide).size() << ", starting with U+" << std::hex
        << static_cast<int>(wide[0]) << std::dec << '>';
  } else {
    out << "<tag 0x" << std::hex << point.value.type_word() << std::dec << '>';
  }
  return out << '@' << point.time << 'q' << point.quality;
}

void TraceJournal::AuditExcerpt(std::span<const Point> points) {
  const ScopedLock lock(lock_);
  // It may begin with repeats of a value that lies before it.
  while (!points.empty() && Original(points.front()) == entries_.end() &&
         (!points.front().IsStored() || MayRepeatAt(points.front().time))) {
    points = points.subspan(1);
  }
  if (points.empty()) return;
  auto next = At(points.front().time);
  Missing missing;
  Follow(points, next, missing, /*checks_breaks=*/false);
}

void TraceJournal::AuditWhole(std::span<const Point> points) {
  const ScopedLock lock(lock_);
  auto next = entries_.begin();
  Missing missing;
  const std::size_t stored = Follow(points, next, missing, /*checks_breaks=*/true);
  missing += ExpectExcused(next, entries_.end());
  Count(Tally::kValuesAccepted, std::ranges::count_if(entries_, &Entry::IsDue));
  Count(Tally::kValuesRefused, std::ranges::count_if(entries_, &Entry::refused));
  Count(Tally::kValuesStored, stored);
  Count(Tally::kValuesExcused, missing.excused);
  Count(Tally::kValuesLost, missing.lost);
}

TraceJournal::Position TraceJournal::Original(const Point& point) {
  const auto entry = At(point.time);
  return entry != entries_.end() && entry->IsDue() && Shows(point, *entry) ? entry : entries_.end();
}

bool TraceJournal::Shows(const Point& point, const Entry& entry) const {
  const VarData& logged = entry.item.value;
  if (point.quality != entry.item.quality) return false;
  if (point.value.tag() == VarTag::kEmpty) return logged.guts() != nullptr;
  if (point.value.tag() == VarTag::kNumber && logged.tag() == VarTag::kNumber) {
    return std::abs(point.value.ToDouble() - logged.ToDouble()) <=
           traits_.quantum * kQuantumTolerance;
  }
  return point.value.Compare(logged) == 0;
}

// A value is stated again at a current time, at an end of data, or just before a number to which
// readers are not to interpolate.
bool TraceJournal::MayRepeatAt(std::uint64_t time) {
  const auto entry = At(time);
  if (entry == entries_.end()) return traits_.has_clock && At(time - kTick) != entries_.end();
  if (entry->refused) return false;
  if (!entry->item.IsStored()) return traits_.stepped || traits_.has_clock;
  return entry->item.value.tag() == VarTag::kNumber && traits_.has_clock && !traits_.stepped;
}

std::size_t TraceJournal::Follow(std::span<const Point> points, Position& next, Missing& missing,
                                 bool checks_breaks) {
  std::size_t originals = 0;
  bool follows_break = false;
  for (const Point& point : points) {
    if (!point.IsStored()) {
      follows_break = true;
      continue;
    }
    if (const auto entry = Original(point); entry == entries_.end()) {
      const bool repeats = originals > 0 && point.time > next[-1].item.time &&
                           Shows(point, next[-1]) && MayRepeatAt(point.time);
      if (!repeats) Breach(label(), " holds ", point, ", which was not accepted");
    } else if (entry < next) {
      Breach(label(), " holds ", point, " twice or out of order");
    } else {
      const Missing passed = ExpectExcused(next, entry);
      missing += passed;
      if (checks_breaks && passed.excused + passed.lost == 0) {
        ExpectBreak(originals > 0 ? next - 1 : entries_.end(), entry, follows_break);
      }
      entry->was_read = true;
      next = entry + 1;
      ++originals;
    }
    follows_break = false;
  }
  return originals;
}

// The logger starts a stretch of data with a break where it begins, after a marker, and after it
// has refused values because it lost its server; so a reader sees one there. It writes none
// elsewhere: a logger that loses its server and sends again what it had sent adds none, and one
// that cannot send again what it had sent drops it, which shows as a loss before this is asked.
void TraceJournal::ExpectBreak(Position previous, Position entry, bool follows_break) {
  const char* reason = nullptr;
  if (previous == entries_.end() || previous->logger != entry->logger) {
    reason = "its logger begins";
  } else {
    for (auto between = previous + 1; between != entry && reason == nullptr; ++between) {
      if (between->for_want_of_connection) {
        reason = "its logger had lost its server";
      } else if (!between->refused && !between->item.IsStored()) {
        reason = "a marker was logged";
      }
    }
  }
  if (reason != nullptr && !follows_break) {
    Breach(label(), " has no break before ", entry->item, ", where ", reason);
  } else if (reason == nullptr && follows_break) {
    Breach(label(), " has a break before ", entry->item,
           ", where its logger neither began, nor logged a marker, nor lost its server");
  } else if (reason != nullptr) {
    Count(Tally::kBreaksFound);
  }
}

}  // namespace jxhist::soak
