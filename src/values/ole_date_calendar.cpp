/*
 * Splits an OLE date into calendar fields. The whole days go through SetDate, which takes off
 * cycles of four years, then years, then months; the fraction goes through TimeOfDay and SetTime.
 * The day count is clamped to 16 bits, which bounds the years that the arithmetic has to handle.
 */
#include "values/ole_date_calendar.h"

#include <cmath>

#include "platform/saturate.h"
#include "values/time_conversion.h"

namespace jxhist {
namespace {

namespace chrono = std::chrono;

constexpr int kFirstYear = 1900;
constexpr int kYearsPerCycle = 4;
constexpr int kDaysPerCycle = 1461;

// Enough for this range, since 2000 is a leap year and 2100 lies outside.
bool IsLeapYear(int year) { return year % kYearsPerCycle == 0; }

int DaysInYear(int year) { return IsLeapYear(year) ? 366 : 365; }

int DaysInMonth(int year, int month) {
  constexpr int kFebruary = 2;
  constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kLengths[month - 1] + (month == kFebruary && IsLeapYear(year) ? 1 : 0);
}

void SetDate(int days, OleDateCalendar& out) {
  // Days count from 1, so 1461, the last day of 1903, still belongs to cycle 0, and 1462 starts
  // 1904.
  const int cycles = (days - 1) / kDaysPerCycle;
  int year = kFirstYear + kYearsPerCycle * cycles;
  int rest = days - kDaysPerCycle * cycles;
  while (rest > DaysInYear(year)) rest -= DaysInYear(year++);
  out.year = static_cast<std::uint16_t>(year);
  out.day_of_year = static_cast<std::uint16_t>(rest);
  out.days_in_year = static_cast<std::uint16_t>(DaysInYear(year));

  int month = 1;
  while (rest > DaysInMonth(year, month)) rest -= DaysInMonth(year, month++);
  out.month = static_cast<std::uint16_t>(month);
  out.day = static_cast<std::uint16_t>(rest);
  out.days_in_month = static_cast<std::uint16_t>(DaysInMonth(year, month));

  // Day 0, 1899-12-30, was a Saturday. Day 61 gives a Thursday, stored as 5.
  const chrono::weekday weekday = chrono::Saturday + chrono::days(days);
  out.weekday = static_cast<std::uint16_t>(weekday.c_encoding() + 1);
}

void SetTime(chrono::milliseconds time_of_day, OleDateCalendar& out) {
  const chrono::hh_mm_ss time(time_of_day);
  out.hour = static_cast<std::uint16_t>(time.hours().count());
  out.minute = static_cast<std::uint16_t>(time.minutes().count());
  out.second = static_cast<std::uint16_t>(time.seconds().count());
  out.millisecond = static_cast<std::uint16_t>(time.subseconds().count());
}

}  // namespace

chrono::milliseconds TimeOfDay(double days) {
  constexpr double kMarginInDays = 1e-8;
  // The margin stays under a millisecond, so an exact time does not move on to the next one.
  const double fraction = days - std::trunc(days) + kMarginInDays;
  return chrono::milliseconds(SaturateCast<std::uint32_t>(fraction * kMillisecondsPerDay));
}

void OleDateToCalendar(const double* date, OleDateCalendar* out) {
  SetDate(SaturateCast<std::uint16_t>(*date), *out);
  // Tested on the date itself, as the cast above has already pulled a date such as 70000 back to
  // 65535.
  const bool in_calendar = *date >= 0 && *date < kOleDateLimit;
  SetTime(in_calendar ? TimeOfDay(*date) : chrono::milliseconds::zero(), *out);
}

}  // namespace jxhist
