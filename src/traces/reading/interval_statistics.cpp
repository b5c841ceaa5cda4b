/*
 * Keeps running totals of an interval's samples, so that none has to be stored. IfKnown turns each
 * statistic into the empty value when there were no samples or one was not numeric.
 */
#include "traces/reading/interval_statistics.h"

#include <algorithm>
#include <cmath>

namespace jxhist {

void IntervalStatistics::Accumulate(const VarData& sample) {
  const VarTag tag = sample.tag();
  if (tag == VarTag::kEmpty || tag == VarTag::kMarker) return;
  if (tag != VarTag::kNumber && tag != VarTag::kBool) {
    // Never set back: one such sample empties all the statistics.
    numeric_ = false;
    return;
  }
  const double x = sample.ToDouble();
  if (count_ == 0) first_ = x;
  min_ = count_ == 0 ? x : std::min(min_, x);
  max_ = count_ == 0 ? x : std::max(max_, x);
  sum_ += x;
  ++count_;
  const double difference = x - first_;
  // The samples 2 and 4 give differences 0 and 2; the second step is 2, the mean becomes 1 and the
  // squared deviations 2, so StdDev is the root of 2 / 1.
  const double step = difference - mean_difference_;
  mean_difference_ += step / static_cast<double>(count_);
  squared_deviations_ += step * (difference - mean_difference_);
}

VarData IntervalStatistics::Mean() const {
  return count_ == 0 ? VarData() : IfKnown(sum_ / static_cast<double>(count_));
}

VarData IntervalStatistics::StdDev() const {
  if (count_ <= 1) return IfKnown(0);
  return IfKnown(std::sqrt(squared_deviations_ / static_cast<double>(count_ - 1)));
}

VarData IntervalStatistics::IfKnown(double statistic) const {
  return numeric_ && count_ > 0 ? VarData::FromDouble(statistic) : VarData();
}

}  // namespace jxhist
