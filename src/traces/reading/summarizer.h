#pragma once

#include <cstdint>
#include <optional>

#include "traces/reading/interval_statistics.h"
#include "traces/reading/point_source.h"

namespace jxhist {

// Turns stored points into statistics for one interval after the other. The samples of an interval
// are its points and the values at its two ends.
class Summarizer {
 public:
  // The source outlives the summarizer. An `end` of 0 is open, and `interval` is above 0.
  Summarizer(PointSource& source, std::uint64_t end, std::int64_t interval);

  // Finds the first interval: the one that ends at `start`, or else the first with any data. A
  // `start` of 0 is the time of the first point.
  HRESULT Start(std::uint64_t start);
  // Stores the vector that Statistic describes, and the time at which the interval ends. After a
  // call that ran out of memory, the next goes on with the same interval.
  HRESULT NextInterval(VarData* statistics, std::uint64_t* time);

 private:
  // Times are signed here, as the first interval may begin before time 0.
  struct Point {
    VarData value;
    std::int64_t time = 0;
    bool stepped = false;
  };

  // What has been read of an interval.
  struct Gathered {
    Point last;
    IntervalStatistics samples;
  };

  static VarData BoundaryValue(std::int64_t time, const Point& a, const Point& b);

  HRESULT ReadAhead();
  // Uses up the points before `time`.
  HRESULT ReadUpTo(std::int64_t time, Gathered& gathered);
  bool AtEnd() const;

  PointSource& source_;
  const std::int64_t end_;
  const std::int64_t interval_;
  // Where the next interval begins. Its value is empty if it is not known.
  Point boundary_;
  // The first point that is not used yet; a break at the end time once there is none.
  Point ahead_;
  // That point is used after all, and the one after it could not be read.
  bool ahead_is_used_ = false;
  std::optional<Gathered> unfinished_;
};

}  // namespace jxhist
