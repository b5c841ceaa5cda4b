#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "traces/page/cracker.h"

namespace jxhist {

// What a search needs of a record. Unlike the record, it may outlive its page.
struct CurvePoint {
  static CurvePoint From(const TraceValueRecord& record) {
    return {record.time, record.number, record.kind == TraceValueKind::kBreak, record.IsStepped()};
  }

  std::uint64_t time = 0;
  double value = 0;
  bool is_break = false;
  bool stepped = false;
};

enum class Direction { kFlat, kRising, kFalling };

// Flat if either value is NaN.
constexpr Direction DirectionOf(double from, double to) {
  if (to > from) return Direction::kRising;
  return to < from ? Direction::kFalling : Direction::kFlat;
}

struct CurveEvent {
  // One of the event bits of Search.
  std::uint32_t kind = 0;
  // These differ only for an extreme that lasts a while.
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  // A crossing between two values of the same time.
  bool is_jump = false;
};

// Follows the points of a trace, in their order, and tells the events that each one reveals. A
// break has an edge on either side, but the values on its two sides are neighbours all the same.
class Curve {
 public:
  // `kinds` are the Search bits to look for. `direction` is how the first value was reached.
  Curve(std::uint32_t kinds, double level, Direction direction = Direction::kFlat)
      : kinds_(kinds), level_(level), direction_(direction) {}

  // At most a gap edge, an extreme and a crossing, in that order. Good until the next call.
  std::span<const CurveEvent> Add(const CurvePoint& point);
  std::span<const CurveEvent> AddBreak() { return Add({.is_break = true}); }

 private:
  void Move(const CurvePoint& from, const CurvePoint& to);
  void Report(const CurveEvent& event);

  const std::uint32_t kinds_;
  const double level_;
  // The last direction other than flat, and the time of the value that it last led to.
  Direction direction_;
  std::uint64_t turn_time_ = 0;
  std::optional<CurvePoint> previous_;
  bool in_gap_ = false;
  std::vector<CurveEvent> events_;
};

}  // namespace jxhist
