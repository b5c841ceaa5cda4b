#pragma once

#include <cstdint>
#include <optional>

#include "jxhist/trace_query.h"
#include "traces/reading/point_source.h"

namespace jxhist {

// Turns stored points into values on a regular grid. It never extrapolates, and so ends with them.
class Resampler {
 public:
  // The source outlives the resampler. The grid begins at `start`, and an `end` of 0 is open. An
  // interval below one tick gives a grid of one point.
  Resampler(PointSource& source, std::uint64_t start, std::uint64_t end,
            const QueryOptions& options);

  HRESULT NextResampled(TracePoint* point);

 private:
  HRESULT ValueAtGridTime(TracePoint* point);
  // The point for the grid time, given the first stored point after it.
  TracePoint PointBefore(const TracePoint& next) const;
  // The next stored point, as a break, a boolean or a number.
  HRESULT ReadPoint(TracePoint* point);
  void AdvanceGrid();

  PointSource& source_;
  const std::uint64_t end_;
  const std::uint64_t interval_;
  const Interpolation mode_;
  std::uint64_t grid_time_;
  bool ended_ = false;
  // The last value at or before the grid time, unless a break has followed it.
  std::optional<TracePoint> previous_;
  std::optional<TracePoint> pushed_back_;
};

}  // namespace jxhist
