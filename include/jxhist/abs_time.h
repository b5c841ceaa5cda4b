#pragma once

#include <compare>
#include <concepts>
#include <cstdint>

#include "jxhist/api.h"

namespace vq::rpx {

/// The first of January from which a count of time starts, at 00:00:00 UTC.
enum class Epoch : std::int32_t {
  kYear1 = 1,  ///< In the proleptic Gregorian calendar.
  kYear1601 = 1601,
  kYear1970 = 1970,
};

/// The unit of a count of time.
enum class TimeUnit : std::uint32_t {
  kAttosecond = 919263159,
  kFemtosecond = 919263162,
  kPicosecond = 919263165,
  kNanosecond = 919263168,
  kFileTimeTick = 919263170,  ///< 100 ns.
  kMicrosecond = 919263171,
  kMillisecond = 919263174,
  kSecond = 919263177,
  kMinute = 919263179,
  kHour = 919263181,
  kDay = 919263183,
};

/// How a time becomes a whole number of units.
enum class Rounding : std::int32_t {
  kNearest = 1,  ///< An exact half goes to the even neighbour.
  kTowardZero = 2,
  kCeiling = 3,
  kFloor = 4,
};

/// The outcome of a time conversion: zero is success, below zero an error, above zero a warning.
using TimeStatus = std::int32_t;
inline constexpr TimeStatus kTimeOk = 0;
/// The epoch, unit or rounding mode is not known.
inline constexpr TimeStatus kTimeUnsupported = -50003;
/// The result does not fit.
inline constexpr TimeStatus kTimeOverflow = -50175;

/// The first error of the two statuses, or else the first warning.
constexpr TimeStatus MergeStatus(TimeStatus current, TimeStatus next) {
  return current == kTimeOk || (current > 0 && next < 0) ? next : current;
}

/// An absolute time: seconds since 1904-01-01 00:00:00 UTC, as one signed 128-bit number with 64
/// bits of fraction. The fraction is never negative: -2.25 s is -3 s and 0.75 s.
///
/// Arithmetic wraps silently. Conversions never throw: they merge what went wrong into `*status`,
/// which may be null, and still give a value, with an unsupported step skipped.
class JXHIST_API AbsTime {
 public:
  /// The earliest and the latest time, some 292 billion years from 1904.
  static const AbsTime Minimum;
  static const AbsTime Maximum;

  /// The start of 1904, or so many seconds after it.
  constexpr AbsTime() = default;
  constexpr explicit AbsTime(unsigned seconds) : w2_(seconds) {}
  constexpr explicit AbsTime(int seconds) : AbsTime(FromWholeSeconds(seconds)) {}
  /// Takes the words most significant first: two of whole seconds, then two of fraction.
  constexpr AbsTime(std::uint32_t w3, std::uint32_t w2, std::uint32_t w1, std::uint32_t w0)
      : w0_(w0), w1_(w1), w2_(w2), w3_(w3) {}

  /// So many seconds after the start of 1904.
  static constexpr AbsTime FromWholeSeconds(std::int64_t seconds) {
    return {static_cast<std::uint32_t>(seconds >> 32), static_cast<std::uint32_t>(seconds), 0, 0};
  }

  /// Gives the words most significant first.
  constexpr void GetWords(std::uint32_t* w3, std::uint32_t* w2, std::uint32_t* w1,
                          std::uint32_t* w0) const {
    *w3 = w3_;
    *w2 = w2_;
    *w1 = w1_;
    *w0 = w0_;
  }

  /// Whether the time lies before 1904.
  constexpr bool IsNegative() const { return static_cast<std::int32_t>(w3_) < 0; }

  /// The low bits of the whole seconds as they are stored, that is, rounded down.
  template <std::integral T>
  constexpr T ToInteger() const {
    return static_cast<T>(std::uint64_t{w3_} << 32 | w2_);
  }

  /// An earlier time is the lesser.
  bool operator==(const AbsTime& other) const = default;
  std::strong_ordering operator<=>(const AbsTime& other) const;

  /// Arithmetic takes both sides as plain numbers of seconds.
  AbsTime& operator+=(const AbsTime& other);
  AbsTime& operator-=(const AbsTime& other);
  AbsTime operator-(const AbsTime& other) const;
  /// Rounds to the nearest 2^-64, a half away from zero.
  AbsTime& operator*=(const AbsTime& other);
  /// Truncates toward zero at 2^-64. The divisor must not be zero.
  AbsTime& operator/=(const AbsTime& divisor);
  /// What the fixed-point quotient leaves over, with the sign of this time.
  AbsTime operator%(const AbsTime& divisor) const;
  /// `bits` is below 128.
  AbsTime operator<<(unsigned bits) const;
  /// Shifts left by `bits`, or right if that is negative, by fewer than 128 places. An arithmetic
  /// right shift fills with the sign.
  AbsTime& Shift(int bits, bool arithmetic);

  /// Makes `time` count from `epoch` instead of from 1904.
  static void ShiftEpoch(Epoch epoch, AbsTime& time, TimeStatus* status = nullptr);
  /// Scales `time` from seconds to `unit`.
  static void ToUnits(TimeUnit unit, AbsTime& time, TimeStatus* status = nullptr);
  /// Makes `time` a whole number. A result outside [min, max] is an overflow and is not clamped.
  /// So is a change of sign, as from -0.3 to 0, except with Rounding::kTowardZero.
  static void Round(Rounding mode, const AbsTime& max, const AbsTime& min, AbsTime& time,
                    TimeStatus* status = nullptr);

  /// The number of units since `epoch`.
  std::int64_t ToEpochTicks(Epoch epoch, TimeUnit unit, Rounding mode,
                            TimeStatus* status = nullptr) const;
  /// The number of units since 1904.
  std::int64_t ToUnitCount(TimeUnit unit, Rounding mode, TimeStatus* status = nullptr) const;
  /// The seconds since 1904, truncated toward zero.
  std::int64_t WholeSeconds(TimeStatus* status = nullptr) const;
  /// The distance from WholeSeconds(). A fraction within 2^-54 of one rounds to 1.0.
  double FractionAsDouble(TimeStatus* status = nullptr) const;

 private:
  std::uint32_t w0_ = 0;
  std::uint32_t w1_ = 0;
  std::uint32_t w2_ = 0;
  std::uint32_t w3_ = 0;
};

inline constexpr AbsTime AbsTime::Minimum{0x80000000, 0, 0, 0};
inline constexpr AbsTime AbsTime::Maximum{0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};

}  // namespace vq::rpx
