#pragma once

#include <chrono>
#include <cstdint>

// An OLE date counts days since 1899-12-30. Its fraction is the time of day.

namespace jxhist {

// The calendar covers the dates from zero up to this one, that is, until mid-2079.
inline constexpr double kOleDateLimit = 65536;

struct OleDateCalendar {
  std::uint16_t year = 0;
  std::uint16_t day_of_year = 0;  // From 1.
  std::uint16_t month = 0;        // 1 to 12.
  std::uint16_t day = 0;
  std::uint16_t weekday = 0;  // 1 is Sunday.
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t millisecond = 0;
  std::uint16_t days_in_month = 0;
  std::uint16_t days_in_year = 0;
};

// The time in the fraction of `days`, which is not negative. It is taken 0.864 ms late, so that a
// time that a double holds slightly short keeps its second; the last instant of a day gives 24:00.
std::chrono::milliseconds TimeOfDay(double days);

// Splits `date`. 1900 counts as a leap year whose first day is day 1, so the result is right from
// 1900-03-01 on. A date outside the calendar gives midnight of the nearer end, and NaN day zero.
void OleDateToCalendar(const double* date, OleDateCalendar* out);

}  // namespace jxhist
