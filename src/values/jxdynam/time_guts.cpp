// The storage of absolute times.

#include <array>

#include "jxhist/abs_time.h"
#include "values/abs_time_conversion.h"
#include "values/jxdynam/guts_support.h"

namespace jxhist {
namespace {

class TimeStorage final : public GutsBase<TimeStorage, TimeGuts> {
 public:
  explicit TimeStorage(const std::array<std::uint32_t, 4>& words) : words_(words) {}

  double ToDouble() const override { return AbsTimeToDouble(Time()); }
  // Compares times, not the stored arrays, whose first element is the least significant word and
  // would decide wrongly.
  std::weak_ordering Order(const TimeStorage& other) const { return Time() <=> other.Time(); }

  void GetAbsTime(vq::rpx::AbsTime* time) const override { *time = Time(); }
  // Points at four words inside this object, valid only while it lives.
  const std::uint32_t* Words() const override { return words_.data(); }

 private:
  // AbsTime takes its words in the opposite order to words_: stored {1, 2, 3, 4} is passed as 4,
  // 3, 2, 1.
  vq::rpx::AbsTime Time() const { return {words_[3], words_[2], words_[1], words_[0]}; }

  const std::array<std::uint32_t, 4> words_;
};

}  // namespace

TimeGuts* NewVarDataSSTimeValue(std::uint32_t word0, std::uint32_t word1, std::uint32_t word2,
                                std::uint32_t word3) {
  return new TimeStorage({word0, word1, word2, word3});
}

}  // namespace jxhist
