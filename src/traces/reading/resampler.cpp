#include "traces/reading/resampler.h"

#include <cmath>
#include <limits>
#include <utility>

#include "platform/saturate.h"
#include "platform/system_time.h"
#include "traces/reading/elapsed_ticks.h"

namespace jxhist {
namespace {

// The mode, kStep or kLinear, of the stretch that leads up to `next`. A mode that Interpolation
// does not name is linear, as kLinear is: only steps are asked for by name.
Interpolation MergeFlags(const TracePoint& next, Interpolation mode) {
  if (next.value.tag() == VarTag::kBool) return Interpolation::kStep;
  if (mode == Interpolation::kNatural) {
    return next.stepped ? Interpolation::kStep : Interpolation::kLinear;
  }
  return mode == Interpolation::kStep ? Interpolation::kStep : Interpolation::kLinear;
}

VarData Interpolate(const TracePoint& previous, const TracePoint& next, std::uint64_t time,
                    Interpolation mode) {
  if (mode == Interpolation::kStep) return previous.value;
  const double a = previous.value.ToDouble();
  const double b = next.value.ToDouble();
  if (a == b) return previous.value;
  const double fraction =
      ElapsedTicks(previous.time, time) / ElapsedTicks(previous.time, next.time);
  const bool overflows = std::isinf(b - a) && std::isfinite(a) && std::isfinite(b);
  return VarData::FromDouble(overflows ? std::lerp(a, b, fraction) : (b - a) * fraction + a);
}

}  // namespace

Resampler::Resampler(PointSource& source, std::uint64_t start, std::uint64_t end,
                     const QueryOptions& options)
    : source_(source),
      end_(end != 0 ? end : std::numeric_limits<std::int64_t>::max()),
      interval_(SaturateCast<std::uint64_t>(options.interval * kTicksPerSecond)),
      mode_(options.mode),
      grid_time_(start) {}

HRESULT Resampler::NextResampled(TracePoint* point) {
  if (ended_) return ZELTO_E_NO_MORE_DATA;
  const HRESULT result = ValueAtGridTime(point);
  if (Succeeded(result)) AdvanceGrid();
  return result;
}

HRESULT Resampler::ValueAtGridTime(TracePoint* point) {
  for (TracePoint next;;) {
    const HRESULT result = ReadPoint(&next);
    if (Failed(result)) return result;
    if (next.IsBreak()) {
      previous_.reset();
    } else if (next.time < grid_time_) {
      previous_ = next;
    } else if (next.time == grid_time_) {
      // The value at a stored point's own time is that point, whether or not a point comes before
      // it. So a grid of one point that starts on a stored point gives that point's value.
      previous_ = *point = next;
      return S_OK;
    } else {
      *point = PointBefore(next);
      pushed_back_ = next;
      return S_OK;
    }
  }
}

TracePoint Resampler::PointBefore(const TracePoint& next) const {
  TracePoint point = previous_.value_or(next);
  point.time = grid_time_;
  point.value =
      previous_ ? Interpolate(*previous_, next, grid_time_, MergeFlags(next, mode_)) : VarData();
  return point;
}

HRESULT Resampler::ReadPoint(TracePoint* point) {
  if (!pushed_back_) {
    if (const HRESULT result = source_.NextRaw(point); Failed(result)) return result;
    // It waits here while it is converted, which may run out of memory.
    pushed_back_ = std::move(*point);
  }
  VarData& value = pushed_back_->value;
  if (value.tag() != VarTag::kNumber && value.tag() != VarTag::kBool && !pushed_back_->IsBreak()) {
    value.ChangeType(VarTag::kNumber);
  }
  *point = std::move(*pushed_back_);
  pushed_back_.reset();
  return S_OK;
}

void Resampler::AdvanceGrid() {
  ended_ = interval_ == 0 || grid_time_ > end_ || interval_ > end_ - grid_time_;
  if (!ended_) grid_time_ += interval_;
}

}  // namespace jxhist
