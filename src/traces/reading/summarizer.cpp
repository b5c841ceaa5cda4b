#include "traces/reading/summarizer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "jxhist/trace_query.h"
#include "traces/reading/elapsed_ticks.h"

namespace jxhist {
namespace {

constexpr std::int64_t kLatestTime = std::numeric_limits<std::int64_t>::max();

std::int64_t SignedTime(std::uint64_t time) {
  return static_cast<std::int64_t>(std::min<std::uint64_t>(time, kLatestTime));
}

bool IsBreak(const VarData& value) { return value.tag() == VarTag::kMarker; }

}  // namespace

Summarizer::Summarizer(PointSource& source, std::uint64_t end, std::int64_t interval)
    : source_(source), end_(end != 0 ? SignedTime(end) : kLatestTime), interval_(interval) {}

HRESULT Summarizer::Start(std::uint64_t start) {
  if (const HRESULT result = ReadAhead(); Failed(result)) return result;
  const std::int64_t first_end = start != 0 ? SignedTime(start) : ahead_.time;
  boundary_.time = first_end - interval_;

  if (ahead_.time < first_end) {
    // Before its first point the trace holds a value of no content. Where the data opens with a
    // break inside the first interval, as a logger's does, the value at the interval's start is
    // then unknown and no sample, so the statistics cover the part that holds data. Where it opens
    // with a value, that value of no content is a sample, and the four statistics have none.
    Gathered passed_over{.last = {.value = VarData::FromBits(VarTag::kNoValue)}};
    const HRESULT result = ReadUpTo(boundary_.time, passed_over);
    boundary_.value = BoundaryValue(boundary_.time, passed_over.last, ahead_);
    return result;
  }
  if (ahead_.time == first_end) {
    boundary_.value = ahead_.value;
  } else if (ahead_.time > end_) {
    return ZELTO_E_NO_MORE_DATA;
  } else {
    boundary_.time = first_end + (ahead_.time - first_end - 1) / interval_ * interval_;
  }
  // The break that opens the data must not stand in for the value that shares its time.
  if (IsBreak(ahead_.value)) ahead_.time = boundary_.time;
  return S_OK;
}

HRESULT Summarizer::NextInterval(VarData* statistics, std::uint64_t* time) {
  if (!unfinished_) {
    if (boundary_.time == 0) return ZELTO_E_NO_CURRENT_TIME;
    if (AtEnd()) return ZELTO_E_NO_MORE_DATA;
    Gathered begun{.last = boundary_};
    if (ahead_.time != boundary_.time) begun.samples.Accumulate(boundary_.value);
    unfinished_ = std::move(begun);
  }
  const std::int64_t interval_end = std::min(boundary_.time, kLatestTime - interval_) + interval_;
  if (const HRESULT result = ReadUpTo(interval_end, *unfinished_); Failed(result)) return result;
  VarData end_value = BoundaryValue(interval_end, unfinished_->last, ahead_);
  IntervalStatistics samples = unfinished_->samples;
  samples.Accumulate(end_value);

  VarData vector;
  vector.SetVectorElement(Statistic::kEndValue, end_value);
  vector.SetVectorElement(Statistic::kMean, samples.Mean());
  vector.SetVectorElement(Statistic::kMin, samples.Min());
  vector.SetVectorElement(Statistic::kMax, samples.Max());
  vector.SetVectorElement(Statistic::kStdDev, samples.StdDev());
  boundary_ = {.value = std::move(end_value), .time = interval_end};
  unfinished_.reset();
  *statistics = std::move(vector);
  *time = static_cast<std::uint64_t>(interval_end);
  return S_OK;
}

VarData Summarizer::BoundaryValue(std::int64_t time, const Point& a, const Point& b) {
  if (time < a.time || time > b.time) return {};
  if (time > a.time && time < b.time && (IsBreak(a.value) || IsBreak(b.value))) return {};

  double from = 0;
  double to = 0;
  if (a.time < b.time && !b.stepped && a.value.GetDouble(&from) && b.value.GetDouble(&to)) {
    const double elapsed = ElapsedTicks(a.time, time);
    const double span = ElapsedTicks(a.time, b.time);
    // Where the difference of the values is not a finite number, the slope gives NaN, or an
    // infinity between finite values. The boundary value is then std::lerp's instead, which keeps
    // an infinity that both ends share, and at b's own time it is b's value.
    if (std::isfinite(to - from)) return VarData::FromDouble(elapsed * ((to - from) / span) + from);
    if (time < b.time) return VarData::FromDouble(std::lerp(from, to, elapsed / span));
  }
  const VarData& value = time == b.time ? b.value : a.value;
  return IsBreak(value) ? VarData() : value;
}

HRESULT Summarizer::ReadAhead() {
  TracePoint point;
  const HRESULT result = source_.NextRaw(&point);
  if (result == E_OUTOFMEMORY) return result;
  ahead_is_used_ = false;
  if (Succeeded(result)) {
    ahead_ = {std::move(point.value), SignedTime(point.time), point.stepped};
  } else {
    ahead_ = {.value = VarData::FromBits(VarTag::kMarker), .time = end_};
  }
  return result;
}

HRESULT Summarizer::ReadUpTo(std::int64_t time, Gathered& gathered) {
  HRESULT result = S_OK;
  while (ahead_.time < time && Succeeded(result)) {
    // Where time went back, the points that cover the same stretch again are left out.
    if (!ahead_is_used_ && ahead_.time >= gathered.last.time) {
      gathered.last = ahead_;
      gathered.samples.Accumulate(ahead_.value);
    }
    ahead_is_used_ = true;
    result = ReadAhead();
  }
  return result == ZELTO_E_NO_MORE_DATA ? S_OK : result;
}

bool Summarizer::AtEnd() const {
  if (boundary_.time >= end_) return true;
  return ahead_.time >= end_ && (IsBreak(ahead_.value) || boundary_.value.tag() == VarTag::kEmpty);
}

}  // namespace jxhist
