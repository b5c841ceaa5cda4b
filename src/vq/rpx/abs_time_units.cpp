// The conversions of AbsTime to counts of units since an epoch.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

#include "jxhist/abs_time.h"
#include "vq/rpx/abs_time_bits.h"

namespace vq::rpx {
namespace {

// The largest count that fits the int64 result of ToUnitCount, which passes it to Round as the
// upper bound.
constexpr AbsTime kMaxCount = AbsTime::FromWholeSeconds(std::numeric_limits<std::int64_t>::max());

// So many units last so many seconds.
struct UnitScale {
  TimeUnit unit;
  std::int64_t units;
  std::int64_t seconds;
};

// ToUnits multiplies by `units` and divides by `seconds`. At least one of the two is 1 in each
// row, so a conversion needs one real operation at most.
constexpr UnitScale kUnitScales[] = {
    {TimeUnit::kAttosecond, 1'000'000'000'000'000'000, 1},
    {TimeUnit::kFemtosecond, 1'000'000'000'000'000, 1},
    {TimeUnit::kPicosecond, 1'000'000'000'000, 1},
    {TimeUnit::kNanosecond, 1'000'000'000, 1},
    {TimeUnit::kFileTimeTick, 10'000'000, 1},
    {TimeUnit::kMicrosecond, 1'000'000, 1},
    {TimeUnit::kMillisecond, 1000, 1},
    {TimeUnit::kSecond, 1, 1},
    {TimeUnit::kMinute, 1, 60},
    {TimeUnit::kHour, 1, 3600},
    {TimeUnit::kDay, 1, 86400},
};

void Report(TimeStatus* status, TimeStatus outcome) {
  // Outcomes are merged so that a later step does not simply overwrite an earlier one. The old
  // status is read here, so the caller must initialize it; null means the caller does not want it.
  if (status != nullptr) *status = MergeStatus(*status, outcome);
}

// Times count from the start of 1904, so this is what must be added to count from `epoch` instead.
// 1970 comes 24107 days later, and 24107 x 86400 gives the negative offset.
std::optional<std::int64_t> SecondsUntil1904(Epoch epoch) {
  switch (epoch) {
    case Epoch::kYear1:
      return 60'052'752'000;
    case Epoch::kYear1601:
      return 9'561'628'800;
    case Epoch::kYear1970:
      return -2'082'844'800;
  }
  return std::nullopt;
}

// Nothing for an unknown mode.
std::optional<bool> RoundsAwayFromZero(Rounding mode, const AbsTime& time) {
  constexpr Uint128 kHalf = kOneSecondBits / 2;
  const Uint128 fraction = FractionPart(Magnitude(time));
  switch (mode) {
    case Rounding::kNearest:
      // An exact half goes to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
      return fraction > kHalf || (fraction == kHalf && WholePart(Magnitude(time)) % 2 != 0);
    case Rounding::kTowardZero:
      return false;
    case Rounding::kCeiling:
      // Away from zero means up just for positive times: 1.5 becomes 2, while -1.5 drops its
      // fraction and becomes -1. Floor mirrors this.
      return fraction != 0 && !time.IsNegative();
    case Rounding::kFloor:
      return fraction != 0 && time.IsNegative();
  }
  return std::nullopt;
}

}  // namespace

void AbsTime::ShiftEpoch(Epoch epoch, AbsTime& time, TimeStatus* status) {
  const std::optional<std::int64_t> offset = SecondsUntil1904(epoch);
  if (!offset) return Report(status, kTimeUnsupported);
  const bool negative = time.IsNegative();
  time += FromWholeSeconds(*offset);
  // A sum can overflow just when both operands have the same sign. A time of 10 s moved to 1970
  // turns negative too, but there the signs differ and nothing is reported.
  if (time.IsNegative() != negative && (*offset < 0) == negative) Report(status, kTimeOverflow);
}

void AbsTime::ToUnits(TimeUnit unit, AbsTime& time, TimeStatus* status) {
  const UnitScale* scale = std::ranges::find(kUnitScales, unit, &UnitScale::unit);
  if (scale == std::end(kUnitScales)) return Report(status, kTimeUnsupported);
  // The sign of the product would not tell: one that wraps far enough comes back to its own sign.
  const Int128 bits = ToSignedBits(time);
  // Dividing the limits instead of multiplying the time keeps the test itself from overflowing.
  // After a report the conversion still goes on, with a wrapped result.
  if (bits > ToSignedBits(Maximum) / scale->units || bits < ToSignedBits(Minimum) / scale->units) {
    Report(status, kTimeOverflow);
  }
  time *= FromWholeSeconds(scale->units);
  // 5400 s in hours is 5400 / 3600 = 1.5; the fraction is left for Round. Dividing by 1 would
  // change nothing but still run through all the fraction bits.
  if (scale->seconds != 1) time /= FromWholeSeconds(scale->seconds);
}

void AbsTime::Round(Rounding mode, const AbsTime& max, const AbsTime& min, AbsTime& time,
                    TimeStatus* status) {
  const bool negative = time.IsNegative();
  const std::optional<bool> away = RoundsAwayFromZero(mode, time);
  if (!away) Report(status, kTimeUnsupported);
  // Works on the magnitude, so -2.5 with floor is 2 + 1, then negated to -3. An unknown mode has
  // been reported and truncates.
  const Uint128 whole = WholePart(Magnitude(time)) + (away.value_or(false) ? 1 : 0);
  time = FromMagnitude(whole << kFractionBits, negative);

  const bool sign_changed = mode != Rounding::kTowardZero && time.IsNegative() != negative;
  if (sign_changed || time > max || time < min) Report(status, kTimeOverflow);
}

std::int64_t AbsTime::ToEpochTicks(Epoch epoch, TimeUnit unit, Rounding mode,
                                   TimeStatus* status) const {
  AbsTime time = *this;
  // The epoch shift must come first, while the time is still in seconds. The start of 1904 in
  // milliseconds since 1970 is -2082844800000.
  ShiftEpoch(epoch, time, status);
  return time.ToUnitCount(unit, mode, status);
}

std::int64_t AbsTime::ToUnitCount(TimeUnit unit, Rounding mode, TimeStatus* status) const {
  AbsTime time = *this;
  ToUnits(unit, time, status);
  Round(mode, kMaxCount, Minimum, time, status);
  // A count is returned even after an overflow, so the status decides whether it can be used.
  return time.ToInteger<std::int64_t>();
}

std::int64_t AbsTime::WholeSeconds(TimeStatus* status) const {
  return ToUnitCount(TimeUnit::kSecond, Rounding::kTowardZero, status);
}

double AbsTime::FractionAsDouble(TimeStatus* status) const {
  // Truncation leaves a remainder with the sign of the time, and Magnitude then drops that sign:
  // -1.25 s gives 0.25. A fraction just below 1 can round to 1.0 as a double.
  const AbsTime fraction = *this - FromWholeSeconds(WholeSeconds(status));
  return std::ldexp(static_cast<double>(Magnitude(fraction)), -kFractionBits);
}

}  // namespace vq::rpx
