/*
 * Checks how numbers become display text according to a numeric format code, and how that text is
 * fitted to a buffer. FormatDisplayString fills an AString, FormatDisplayValue a char array whose
 * size includes the closing zero. Both return the length of the text, or minus the number of stars
 * if the value cannot be shown. The OLE day count behind the date rows is compared with
 * std::chrono at the end.
 */
#include "values/display_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <utility>

#include "values/ole_date_calendar.h"

namespace jxhist {
namespace {

// The time of day is a fraction of a day, here 47045.6 of 86400 seconds.
constexpr double kDate = 37753 + (13 * 3600 + 4 * 60 + 5.6) / 86400;  // 2003-05-12 13:04:05.6

TEST(DisplayFormat, ShowsEachFamily) {
  // Codes 27, 29 and 34 show a number of days as total hours, minutes and seconds: 1.5 days are
  // 36.0 hours. In the hexadecimal rows 255.9 loses its fraction, and 0x1'0000'0E01 keeps its low
  // 32 bits.
  const struct {
    std::uint32_t code;
    double value;
    std::string_view text;
  } cases[] = {
      {0, 0, "0"},
      {0, 1e10, "1E+10"},
      {0, 1e-5, "1E-5"},
      {0, 1e100, "1E+100"},
      {0, -HUGE_VAL, "-INF"},
      {74, 1.2345678, "1.23457"},
      {9, 0.5, "0.50000000"},
      {1, 1e40, "1E+40"},
      {10, 0, "0E+0"},
      {12, 12345.678, "1.23E+4"},
      {21, 7, "0007"},
      {21, -7, "-007"},
      {27, 1.5, "36.0"},
      {29, 1, "1440"},
      {34, 0.5, "43200.00"},
      {36, 1.5, "36:00:00"},
      {35, 2e9, "48000000000:00"},
      {39, 2.5 / 86400, "00:00:02.500"},
      {40, 1.0 / 1440, "01:00"},
      {42, 1 + 2.5 / 86400, "1440:02.50"},
      {44, kDate, "13:04"},
      {46, kDate, "05/12 13:04"},
      {55, kDate, "12/05/03 13:04:05"},
      {64, kDate, "05/12/2003"},
      {72, kDate, "2003-05-12 13:04:05"},
      {73, kDate, "13:04:05.6"},
      {70, 0, "1900-01-00"},
      {70, 60, "1900-02-29"},
      {59, 255.9, "0x00FF"},
      {56, -1, "0xFFFFFFFF"},
      {56, 0x1'0000'0E01, "0xE01"},
  };
  for (const auto& c : cases) {
    AString text;
    EXPECT_EQ(FormatDisplayString(c.value, c.code, text), std::ssize(c.text));
    EXPECT_EQ(text.view(), c.text) << "code " << c.code;
  }
}

TEST(DisplayFormat, ValuesOutOfRangeAreStars) {
  const std::pair<std::uint32_t, double> cases[] = {{36, 3e9}, {36, -1.5}, {36, NAN},  {72, 65536},
                                                    {72, -1},  {72, NAN},  {59, 1e30}, {59, NAN}};
  for (const auto& [code, value] : cases) {
    AString text;
    EXPECT_EQ(FormatDisplayString(value, code, text), -15) << code << " of " << value;
    EXPECT_EQ(text.view(), "***************");
  }
}

TEST(DisplayFormat, FitsTheTextToTheBuffer) {
  char buffer[4];
  // Code 9 asks for eight decimals, but there is room for three characters and the zero, so
  // decimals are given up until the text fits.
  EXPECT_EQ(FormatDisplayValue(1.5, 9, buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "1.5");
  EXPECT_EQ(FormatDisplayValue(123456, 0, buffer, sizeof buffer), -3);
  EXPECT_STREQ(buffer, "***");
  // Code 27 does not give up its decimal: "24.0" needs four characters and becomes stars, although
  // "24" would fit.
  EXPECT_EQ(FormatDisplayValue(1, 27, buffer, sizeof buffer), -3);
  EXPECT_EQ(FormatDisplayValue(1, 0, nullptr, 4), 0);
  AString text;
  // At 313 characters, this text shows that FormatDisplayString must make room for far more than
  // everyday values need.
  EXPECT_EQ(FormatDisplayString(-DBL_MAX / 32, 28, text), 313);
}

// The exponent has three digits until the text is known to fit; only then is it shortened.
TEST(DisplayFormat, MeasuresAnExponentBeforeShorteningIt) {
  // With code 10, 1e10 is measured as 1E+010, so six characters and the zero need 7 bytes; size 6
  // gives stars although 1E+10 would fit. With code 12, 12345.678 is measured as 1.23E+004 and
  // needs 10 bytes; with 9 it falls back to plain 12345.7.
  const struct {
    std::uint32_t code;
    double value;
    std::uint32_t size;
    std::string_view text;
    std::int32_t result;
  } cases[] = {
      {10, 1e10, 7, "1E+10", 5},
      {10, 1e10, 6, "*****", -5},
      {0, 1e-5, 7, "1E-5", 4},
      {0, 1e-5, 6, "*****", -5},
      {75, 1e-5, 6, "*****", -5},
      {0, 1e100, 7, "1E+100", 6},
      {10, 0, 6, "0", 1},
      {12, 12345.678, 10, "1.23E+4", 7},
      {12, 12345.678, 9, "12345.7", 7},
      {1, 1e40, 7, "1E+40", 5},
  };
  for (const auto& c : cases) {
    char buffer[16];
    EXPECT_EQ(FormatDisplayValue(c.value, c.code, buffer, c.size), c.result)
        << "code " << c.code << " of " << c.value << " in " << c.size;
    EXPECT_EQ(std::string_view(buffer), c.text);
  }
}

TEST(OleDateCalendar, AgreesWithTheGregorianCalendarFromMarch1900) {
  using namespace std::chrono;
  // Day 60 is displayed as 29 February 1900, which std::chrono does not have, so the comparison
  // starts a day later, at 1 March.
  for (int number = 61; number < kOleDateLimit; ++number) {
    // 0.75 is exact in binary, so the hour must be 18 without any help from rounding.
    const double date = number + 0.75;
    OleDateCalendar got;
    OleDateToCalendar(&date, &got);
    const sys_days expected = sys_days(1899y / December / 30) + days(number);
    ASSERT_EQ(sys_days(year(got.year) / got.month / got.day), expected) << number;
    // c_encoding counts from 0 for Sunday, the calendar's weekday from 1.
    ASSERT_EQ(got.weekday, weekday(expected).c_encoding() + 1) << number;
    ASSERT_EQ(got.hour, 18) << number;
  }
}

}  // namespace
}  // namespace jxhist
