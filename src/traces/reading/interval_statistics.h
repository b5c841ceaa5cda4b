#pragma once

#include <cstdint>

#include "jxhist/var_data.h"

namespace jxhist {

// The statistics of the samples of one interval. Each is the empty value unless there is a sample
// and all of them are numeric.
class IntervalStatistics {
 public:
  // Breaks and empty values are not samples. A boolean counts as 0 or 1.
  void Accumulate(const VarData& sample);

  VarData Mean() const;
  VarData Min() const { return IfKnown(min_); }
  VarData Max() const { return IfKnown(max_); }
  // Of a sample, not of a population.
  VarData StdDev() const;

 private:
  VarData IfKnown(double statistic) const;

  double min_ = 0;
  double max_ = 0;
  double sum_ = 0;
  // The deviation comes from the samples' differences from the first one, through their running
  // mean, so that samples far from zero with a small spread keep their digits.
  double first_ = 0;
  double mean_difference_ = 0;
  double squared_deviations_ = 0;
  std::uint64_t count_ = 0;
  bool numeric_ = true;
};

}  // namespace jxhist
