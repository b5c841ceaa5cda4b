#pragma once

#include <array>
#include <compare>
#include <cstdint>

#include "platform/system_time.h"

// Conversions between the forms that a time takes. A file time counts ticks of 100 nanoseconds
// since 1601-01-01 UTC. An OLE date counts days since 1899-12-30, and so do the plain counts of
// nanoseconds and milliseconds. No conversion fails: what is out of range wraps around.

namespace jxhist {

inline constexpr std::int64_t kNanosecondsPerTick = 100;
inline constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;
inline constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
inline constexpr double kNanosecondsPerDay = 8.64e13;

// The file times of 1899-12-30 and of 1904-01-01.
inline constexpr std::uint64_t kOleEpochFileTime = 94'353'120'000'000'000;
inline constexpr std::uint64_t kEpoch1904FileTime = 95'616'288'000'000'000;

// Milliseconds since 1899-12-30, in 48 bits.
struct TimeStamp48 {
  static constexpr TimeStamp48 FromMilliseconds(std::uint64_t count) {
    return {{static_cast<std::uint16_t>(count), static_cast<std::uint16_t>(count >> 16),
             static_cast<std::uint16_t>(count >> 32)}};
  }
  static constexpr TimeStamp48 FromNanoseconds(std::uint64_t count) {
    return FromMilliseconds(count / kNanosecondsPerMillisecond);
  }

  // -1, 0 or 1.
  static constexpr int Compare(const TimeStamp48& a, const TimeStamp48& b) {
    if (a == b) return 0;
    return a.Milliseconds() < b.Milliseconds() ? -1 : 1;
  }

  constexpr TimeStamp48& Add(const TimeStamp48& other) {
    return *this = FromMilliseconds(Milliseconds() + other.Milliseconds());
  }

  constexpr std::uint64_t Milliseconds() const {
    return words[0] | std::uint64_t{words[1]} << 16 | std::uint64_t{words[2]} << 32;
  }
  constexpr std::uint64_t ToFileTime() const {
    return Milliseconds() * kNanosecondsPerMillisecond / kNanosecondsPerTick + kOleEpochFileTime;
  }

  bool operator==(const TimeStamp48&) const = default;

  std::array<std::uint16_t, 3> words{};  // The least significant comes first.
};

// Whole seconds since 1904-01-01 UTC and the fraction of a second. Two zeros stand for no time.
struct SecondsFraction {
  constexpr bool IsNoTime() const { return seconds == 0 && fraction == 0; }
  auto operator<=>(const SecondsFraction&) const = default;

  double seconds = 0;
  double fraction = 0;
};

// Bits of the count that a double cannot hold are dropped, not rounded.
double NanosecondsToDays(std::uint64_t nanoseconds);

std::uint64_t OleDateToFileTime(double days);
double FileTimeToOleDate(std::uint64_t file_time);

std::uint64_t SecondsFractionToFileTime(const SecondsFraction& time);
SecondsFraction FileTimeToSecondsFraction(std::uint64_t file_time);

// Makes the fraction less than a second and gives both parts the same sign.
void NormalizeSecondsFraction(SecondsFraction& time);

}  // namespace jxhist
