/*
 * Converts file times to calendar dates and to the local time of the process's zone. Ticks since
 * 1601 become a chrono time point since 1970, which yields either a date or the moment to ask the
 * C library about. The two local conversions share AddUtcOffset and differ in the moment whose
 * offset they use: now, or the date itself moved to a year under the present rules.
 */
#include "platform/system_time.h"

#include <chrono>
#include <limits>

#include "platform/clock.h"

namespace jxhist {
namespace {

namespace chrono = std::chrono;

constexpr int kTmBaseYear = 1900;

bool HasCalendarForm(std::uint64_t file_time) {
  return file_time <= std::numeric_limits<std::int64_t>::max();
}

chrono::sys_time<FileTimeTicks> ToTimePoint(std::uint64_t file_time) {
  // For a time before 1970 the unsigned difference wraps, and the cast turns it into the right
  // negative count: file time 0 gives -116444736000000000.
  const FileTimeTicks ticks(static_cast<std::int64_t>(file_time - kUnixEpochFileTime));
  return chrono::sys_time<FileTimeTicks>(ticks);
}

chrono::sys_seconds ToUnixTime(std::uint64_t file_time) {
  // floor rounds towards the past, also before 1970, where a plain cast would round towards zero.
  return chrono::floor<chrono::seconds>(ToTimePoint(file_time));
}

chrono::year YearOf(chrono::sys_seconds time) {
  return chrono::year_month_day(chrono::floor<chrono::days>(time)).year();
}

chrono::sys_days NewYearsDay(chrono::year year) { return year / chrono::January / 1; }

// The same moment of the first year from now on whose dates fall on the same days of the week. The
// C library applies the rules that a zone had at the time, and to that year it applies today's.
chrono::sys_seconds UnderPresentRules(chrono::sys_seconds time) {
  const chrono::year year = YearOf(time);
  const chrono::weekday first_day(NewYearsDay(year));
  chrono::year twin = YearOf(ToUnixTime(CurrentFileTime()));
  // Equal leap status and an equal first weekday make two years' calendars the same. For 2015,
  // which began on a Thursday, a search from 2024 ends at 2026.
  while (twin.is_leap() != year.is_leap() || chrono::weekday(NewYearsDay(twin)) != first_day) {
    ++twin;
  }
  return time + (NewYearsDay(twin) - NewYearsDay(year));
}

// Adds the offset from UTC that the process's time zone has at `moment`.
std::optional<std::uint64_t> AddUtcOffset(std::uint64_t file_time, chrono::sys_seconds moment) {
  const std::time_t seconds = moment.time_since_epoch().count();
  std::tm record{};
  // A moment that the C library cannot convert is treated as UTC.
  const std::int64_t offset = localtime_r(&seconds, &record) != nullptr ? record.tm_gmtoff : 0;
  // A negative offset works through unsigned wrapping. A sum below zero lands in the upper half of
  // the range, which the next check refuses.
  const std::uint64_t local = file_time + offset * kTicksPerSecond;
  if (!HasCalendarForm(file_time) || !HasCalendarForm(local)) return std::nullopt;
  return local;
}

}  // namespace

std::optional<SystemTime> FileTimeToSystemTime(std::uint64_t file_time) {
  if (!HasCalendarForm(file_time)) return std::nullopt;
  const auto time = ToTimePoint(file_time);
  const auto midnight = chrono::floor<chrono::days>(time);
  const chrono::year_month_day date(midnight);
  const chrono::hh_mm_ss clock(chrono::floor<chrono::milliseconds>(time - midnight));
  return SystemTime{
      .year = static_cast<std::uint16_t>(int{date.year()}),
      .month = static_cast<std::uint16_t>(unsigned{date.month()}),
      .day_of_week = static_cast<std::uint16_t>(chrono::weekday(midnight).c_encoding()),
      .day = static_cast<std::uint16_t>(unsigned{date.day()}),
      .hour = static_cast<std::uint16_t>(clock.hours().count()),
      .minute = static_cast<std::uint16_t>(clock.minutes().count()),
      .second = static_cast<std::uint16_t>(clock.seconds().count()),
      .milliseconds = static_cast<std::uint16_t>(clock.subseconds().count()),
  };
}

std::optional<std::uint64_t> FileTimeToLocalFileTime(std::uint64_t file_time) {
  return AddUtcOffset(file_time, ToUnixTime(CurrentFileTime()));
}

std::optional<SystemTime> FileTimeToTzSpecificLocalTime(std::uint64_t file_time) {
  const auto local = AddUtcOffset(file_time, UnderPresentRules(ToUnixTime(file_time)));
  return local ? FileTimeToSystemTime(*local) : std::nullopt;
}

std::tm SystemTimeToTm(const SystemTime& time) {
  const chrono::year year(time.year);
  // Needs a valid date. 1 March 2024 gives 31 + 29 = 60, as tm_yday counts from zero.
  const chrono::days into_year = chrono::sys_days(year / time.month / time.day) - NewYearsDay(year);
  std::tm record{};
  record.tm_sec = time.second;
  record.tm_min = time.minute;
  record.tm_hour = time.hour;
  record.tm_mday = time.day;
  record.tm_mon = time.month - 1;
  record.tm_year = time.year - kTmBaseYear;
  record.tm_wday = time.day_of_week;
  record.tm_yday = static_cast<int>(into_year.count());
  record.tm_isdst = -1;
  return record;
}

}  // namespace jxhist
