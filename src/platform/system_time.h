#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>

// File times, which count ticks of 100 nanoseconds since 1601-01-01, and their calendar form.

namespace jxhist {

inline constexpr std::int64_t kTicksPerSecond = 10'000'000;

using FileTimeTicks = std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;

// The file time of 1970-01-01.
inline constexpr std::uint64_t kUnixEpochFileTime = 116'444'736'000'000'000;

// A date of the Gregorian calendar and a time of day.
struct SystemTime {
  bool operator==(const SystemTime&) const = default;

  std::uint16_t year = 0;
  std::uint16_t month = 0;        // January is 1.
  std::uint16_t day_of_week = 0;  // Sunday is 0.
  std::uint16_t day = 0;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t milliseconds = 0;
};

// A file time with its top bit set has no calendar form.
std::optional<SystemTime> FileTimeToSystemTime(std::uint64_t file_time);

// Adds the offset from UTC that the process's time zone has now, whatever the season of the time
// itself, so that local times keep their order and their distances. Fails unless both the time and
// the result have a calendar form.
std::optional<std::uint64_t> FileTimeToLocalFileTime(std::uint64_t file_time);

// The local date and time under the rules that the process's time zone has now, with daylight
// saving if those rules give it to that day of the year. Fails as FileTimeToLocalFileTime does.
std::optional<SystemTime> FileTimeToTzSpecificLocalTime(std::uint64_t file_time);

// The C library's record of `time`, with daylight saving marked as unknown.
std::tm SystemTimeToTm(const SystemTime& time);

}  // namespace jxhist
