#include "vq/rpx/osdep/calendar.h"

#include <cstdint>
#include <limits>

#include "platform/system_time.h"
#include "vq/rpx/exception/exception.h"

namespace vq::rpx::osdep {
namespace {

constexpr int kLastYear = 9999;

// Seconds on either side of 1904 that cover every year up to the last, and whose ticks fit 63 bits.
constexpr std::int64_t kConvertibleSeconds = std::int64_t{1} << 39;

std::uint64_t ToFileTime(const AbsTime& time) {
  const auto seconds = time.ToInteger<std::int64_t>();
  if (seconds < -kConvertibleSeconds || seconds > kConvertibleSeconds) exception::ThrowOutOfRange();
  return static_cast<std::uint64_t>(
      time.ToEpochTicks(Epoch::kYear1601, TimeUnit::kFileTimeTick, Rounding::kNearest));
}

std::tm FileTimeToSystemTimeChecked(std::uint64_t file_time) {
  const auto split = jxhist::FileTimeToSystemTime(file_time);
  if (!split || split->year > kLastYear) exception::ThrowOutOfRange();
  return jxhist::SystemTimeToTm(*split);
}

}  // namespace

std::tm AbsTimeToUtcSystemTime(const AbsTime& time) {
  return FileTimeToSystemTimeChecked(ToFileTime(time));
}

std::tm AbsTimeToLocalSystemTime(const AbsTime& time) {
  const auto local = jxhist::FileTimeToLocalFileTime(ToFileTime(time));
  if (!local) exception::ThrowOutOfRange();
  return FileTimeToSystemTimeChecked(*local);
}

std::tm AbsTimeToLocalTm(const AbsTime& time, bool round_to_nearest) {
  TimeStatus status = kTimeOk;
  const std::time_t seconds =
      time.ToEpochTicks(Epoch::kYear1970, TimeUnit::kSecond,
                        round_to_nearest ? Rounding::kNearest : Rounding::kFloor, &status);
  const bool in_range =
      status == kTimeOk && seconds >= 0 && seconds <= std::numeric_limits<std::int32_t>::max();
  std::tm record{};
  if (in_range && localtime_r(&seconds, &record) != nullptr) return record;
  return AbsTimeToLocalSystemTime(time);
}

}  // namespace vq::rpx::osdep
