#include "traces/reading/interval_statistics.h"

#include <algorithm>
#include <cmath>

namespace jxhist {

void IntervalStatistics::Accumulate(const VarData& sample) {
  const VarTag tag = sample.tag();
  if (tag == VarTag::kEmpty || tag == VarTag::kMarker) return;
  if (tag != VarTag::kNumber && tag != VarTag::kBool) {
    numeric_ = false;
    return;
  }
  const double x = sample.ToDouble();
  min_ = count_ == 0 ? x : std::min(min_, x);
  max_ = count_ == 0 ? x : std::max(max_, x);
  sum_ += x;
  sum_of_squares_ += x * x;
  ++count_;
}

VarData IntervalStatistics::Mean() const {
  return count_ == 0 ? VarData() : IfKnown(sum_ / static_cast<double>(count_));
}

VarData IntervalStatistics::StdDev() const {
  if (count_ <= 1) return IfKnown(0);
  const auto n = static_cast<double>(count_);
  const double variance = (sum_of_squares_ - sum_ * sum_ / n) / (n - 1);
  // Rounding can leave the variance of equal samples just below zero.
  return IfKnown(variance <= 0 ? 0 : std::sqrt(variance));
}

VarData IntervalStatistics::IfKnown(double statistic) const {
  return numeric_ && count_ > 0 ? VarData::FromDouble(statistic) : VarData();
}

}  // namespace jxhist
