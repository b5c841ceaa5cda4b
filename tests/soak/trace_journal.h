#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <utility>

#include "jxhist/var_data.h"
#include "soak/journal.h"

namespace jxhist::soak {

// Values are logged at even multiples of it and the current time is an odd one, so a point's time
// tells which of the two it comes from.
inline constexpr std::uint64_t kTick = 1000;

struct Point {
  // An end of data, or a break that was read, is not a value.
  bool IsStored() const { return value.tag() != VarTag::kMarker; }

  // Empty for a text or bytes that were read in pieces.
  VarData value;
  std::uint64_t time = 0;
  std::uint32_t quality = 0;
};

std::ostream& operator<<(std::ostream& out, const Point& point);

// What stays the same for all the loggers of a trace.
struct TraceTraits {
  bool stepped = false;
  // Whether the loggers are told the current time, and so state values again that still hold.
  bool has_clock = false;
  // Zero for exact numbers.
  double quantum = 0;
};

// Holds a trace to each accepted value exactly once, in order, with its time and quality.
class TraceJournal : public Journal<Point> {
 public:
  TraceJournal(std::u16string name, TraceTraits traits)
      : Journal(std::move(name)), traits_(traits) {}

  const TraceTraits& traits() const { return traits_; }

  // Consecutive points from anywhere in the trace.
  void AuditExcerpt(std::span<const Point> points);
  // All the points, after the last logger has gone.
  void AuditWhole(std::span<const Point> points);

 private:
  // The accepted value that `point` is, or the end.
  Position Original(const Point& point) REQUIRES(lock_);
  bool Shows(const Point& point, const Entry& entry) const;
  bool MayRepeatAt(std::uint64_t time) REQUIRES(lock_);
  // Follows `points` through the entries from `next` on. Returns how many originals it met, leaves
  // `next` behind the last and adds what it passed over to `missing`. It may also hold the breaks
  // between the originals to where they are due.
  std::size_t Follow(std::span<const Point> points, Position& next, Missing& missing,
                     bool checks_breaks) REQUIRES(lock_);
  // Whether a break stands between the original of `previous`, or the start, and that of `entry`,
  // with nothing missing between them, is a breach unless it is due there.
  void ExpectBreak(Position previous, Position entry, bool follows_break) REQUIRES(lock_);

  const TraceTraits traits_;
};

}  // namespace jxhist::soak
