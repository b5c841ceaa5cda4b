#include "traces/reading/event_search_curve.h"

#include <algorithm>
#include <cmath>

#include "jxhist/trace.h"

namespace jxhist {
namespace {

// Worked out in 100 ns ticks, and exact at either end, so that a value on the level crosses it at
// its own time. Floating dates would round that time by a tick either way, and a backward search
// from a value's own time, which passes over a crossing there, would then report one a tick before.
std::uint64_t CrossingTime(const CurvePoint& from, const CurvePoint& to, double level) {
  if (to.stepped) return to.time;
  const long double share = (static_cast<long double>(to.value) - level) /
                            (static_cast<long double>(to.value) - from.value);
  if (std::isnan(share)) return from.time;
  return static_cast<std::uint64_t>(std::round(
      std::lerp(static_cast<long double>(to.time), static_cast<long double>(from.time), share)));
}

}  // namespace

std::span<const CurveEvent> Curve::Add(const CurvePoint& point) {
  events_.clear();
  if (point.is_break) {
    if (previous_) Report({Search::kGapEdge, previous_->time, previous_->time});
  } else {
    if (in_gap_) Report({Search::kGapEdge, point.time, point.time});
    if (previous_) Move(*previous_, point);
    previous_ = point;
  }
  in_gap_ = point.is_break;
  return events_;
}

void Curve::Move(const CurvePoint& from, const CurvePoint& to) {
  const Direction direction = DirectionOf(from.value, to.value);
  if (direction == Direction::kFlat) return;

  if (direction_ != Direction::kFlat && direction != direction_) {
    const std::uint32_t kind =
        direction == Direction::kRising ? Search::kMinimum : Search::kMaximum;
    Report({kind, turn_time_, to.stepped ? to.time : from.time});
  }
  if (std::min(from.value, to.value) <= level_ && level_ <= std::max(from.value, to.value)) {
    const std::uint64_t time = CrossingTime(from, to, level_);
    Report({Search::kCrossing, time, time, from.time == to.time});
  }
  direction_ = direction;
  turn_time_ = to.time;
}

void Curve::Report(const CurveEvent& event) {
  if ((event.kind & kinds_) != 0) events_.push_back(event);
}

}  // namespace jxhist
