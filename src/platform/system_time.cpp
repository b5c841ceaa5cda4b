#include "platform/system_time.h"

#include <chrono>
#include <limits>
#include <ratio>

#include "platform/clock.h"

namespace jxhist {
namespace {

namespace chrono = std::chrono;

using Ticks = chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;

constexpr int kTmBaseYear = 1900;

bool HasCalendarForm(std::uint64_t file_time) {
  return file_time <= std::numeric_limits<std::int64_t>::max();
}

std::int64_t CurrentUtcOffsetSeconds() {
  const std::time_t now =
      static_cast<std::int64_t>(CurrentFileTime() - kUnixEpochFileTime) / kTicksPerSecond;
  std::tm local{};
  return localtime_r(&now, &local) != nullptr ? local.tm_gmtoff : 0;
}

}  // namespace

std::optional<SystemTime> FileTimeToSystemTime(std::uint64_t file_time) {
  if (!HasCalendarForm(file_time)) return std::nullopt;
  const chrono::sys_time<Ticks> time(
      Ticks(static_cast<std::int64_t>(file_time - kUnixEpochFileTime)));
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
  const std::uint64_t local = file_time + CurrentUtcOffsetSeconds() * kTicksPerSecond;
  if (!HasCalendarForm(file_time) || !HasCalendarForm(local)) return std::nullopt;
  return local;
}

std::tm SystemTimeToTm(const SystemTime& time) {
  const chrono::year year(time.year);
  const chrono::days into_year =
      chrono::sys_days(year / time.month / time.day) - chrono::sys_days(year / chrono::January / 1);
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
