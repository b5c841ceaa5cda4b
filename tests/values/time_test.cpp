/*
 * Checks a 48-bit millisecond stamp, OLE dates in days, and SecondsFraction, which counts whole
 * seconds and a fraction from the start of 1904. Their conversions meet in FILETIME units of 100
 * ns. The formatting functions turn a SecondsFraction into local date and time; a null picture
 * means the default, an empty one leaves that part out. LocalDateTimeTexts must give the same
 * texts as single calls while one object is reused for a run of times.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/time_zone.h"
#include "values/local_date_time.h"
#include "values/time_conversion.h"

namespace jxhist {
namespace {

// Midnight UTC on 1 January 2024: 43,830 days of 86,400 seconds after the start of 1904.
constexpr double kNewYear2024 = 3'786'912'000;

std::string Text(SecondsFraction time, const char* date_format, const char* time_format,
                 std::uint32_t digits, bool time_first = false) {
  // The old text must be gone afterwards, even if the result is empty.
  AString out = "stale";
  FormatLocalDateTime(out, time, date_format, time_format, digits, time_first);
  return out.c_str();
}

TEST(TimeStamp48, CountsMillisecondsIn48Bits) {
  const auto one = TimeStamp48::FromNanoseconds(1'999'999);
  auto stamp = TimeStamp48::FromMilliseconds(0xFFFF'FFFF);
  // The words run from low to high, so 0xFFFFFFFF + 1 carries into the third. The added stamp is 1
  // ms, as the rest of the 1,999,999 ns was cut off.
  EXPECT_EQ(stamp.Add(one), (TimeStamp48{{0, 0, 1}}));
  EXPECT_EQ(TimeStamp48::Compare(stamp, one), 1);
  EXPECT_EQ(TimeStamp48::Compare(one, stamp), -1);
  EXPECT_EQ(TimeStamp48::Compare(one, one), 0);
  EXPECT_EQ(TimeStamp48::FromMilliseconds(0xFFFF'FFFF'FFFF).Add(one), TimeStamp48{});
  // One day gives the FILETIME of OLE date 1, so stamps and OLE dates count from the same start.
  EXPECT_EQ(TimeStamp48::FromMilliseconds(86'400'000).ToFileTime(), 94'353'984'000'000'000U);
}

TEST(TimeConversion, ConvertsOleDates) {
  EXPECT_EQ(OleDateToFileTime(1.5), 94'354'416'000'000'000U);
  EXPECT_EQ(FileTimeToOleDate(94'354'416'000'000'000U), 1.5);
  EXPECT_EQ(FileTimeToOleDate(OleDateToFileTime(131'072)), 131'072);  // Beyond 2^63 nanoseconds.
  EXPECT_EQ(OleDateToFileTime(NAN), kOleEpochFileTime);
  // Doubles just above 2^63 are 2048 apart, so rounding to nearest would go up to 2^63 + 2048; the
  // expected value needs the low bits cut off.
  EXPECT_EQ(NanosecondsToDays((1ULL << 63) + 2047), 0x1p63 / 8.64e13);
}

TEST(TimeConversion, ConvertsAndNormalizesSecondsAndFractions) {
  // 0.12345678 s is 1,234,567.8 units of 100 ns, rounded to 1,234,568.
  EXPECT_EQ(SecondsFractionToFileTime({1, 0.12345678}), 95'616'288'011'234'568U);
  EXPECT_EQ(SecondsFractionToFileTime({-2, 0}), 95'616'287'980'000'000U);
  EXPECT_EQ(FileTimeToSecondsFraction(95'616'288'015'000'000), (SecondsFraction{1, 0.5}));
  EXPECT_EQ(FileTimeToSecondsFraction(95'616'287'985'000'000), (SecondsFraction{-1, -0.5}));

  // Both parts end up with the same sign and the fraction below one: 5 - 0.25 becomes 4 + 0.75,
  // and -3 - 1.25 becomes -4 - 0.25.
  std::pair<SecondsFraction, SecondsFraction> cases[] = {
      {{5, -0.25}, {4, 0.75}},
      {{3, 1.5}, {4, 0.5}},
      {{-3, -1.25}, {-4, -0.25}},
      {{0, -0.5}, {0, -0.5}},
  };
  for (auto& [time, normalized] : cases) {
    NormalizeSecondsFraction(time);
    EXPECT_EQ(time, normalized);
  }
}

TEST(LocalDateTime, PutsTheFractionAfterEverySecondsField) {
  // The fraction is quoted so that the formatter copies it as it is. It is merged into a literal
  // that follows, since two quotes in a row would read as an escaped quote. The quoted "secs" is
  // not a seconds field.
  const std::pair<const char*, const char*> cases[] = {
      {"hh:mm:ss tt", "hh:mm:ss'.250' tt"},
      {"hh:mm:ss'x'", "hh:mm:ss'.250x'"},
      {"'secs' s's' ss", "'secs' s'.250s' ss'.250'"},
      {nullptr, "HH:mm:ss'.250'"},
  };
  for (const auto& [picture, expected] : cases) {
    AString out;
    BuildFractionalTimeFormat(out, picture, 3, 0.25);
    EXPECT_STREQ(out.c_str(), expected);
  }
}

TEST(LocalDateTime, JoinsTheLocalDateAndTime) {
  // EST5 is five hours behind UTC, so midnight UTC at New Year is 19:00 on the day before.
  const test::ScopedTimeZone zone("EST5");
  const SecondsFraction time{kNewYear2024, 0.125};
  EXPECT_EQ(Text(time, nullptr, nullptr, 3), "12/31/23 19:00:00.125");
  // The fraction .125 is an exact half at two digits and is rounded up to .13.
  EXPECT_EQ(Text(time, "yyyy-MM-dd", "h:mm:ss tt", 2, true), "7:00:00.13 PM 2023-12-31");
  EXPECT_EQ(Text(time, nullptr, "", 3), "12/31/23");
  EXPECT_EQ(Text(time, "", nullptr, 0), "19:00:00");
  EXPECT_EQ(Text(time, "", "", 3), "");
  // A zero time counts as no time. NaN gives no text either, nor does -1e10, which falls before
  // 1601, where FILETIME starts.
  EXPECT_EQ(Text({0, 0}, nullptr, nullptr, 3), "");
  EXPECT_EQ(Text({NAN, 0}, nullptr, nullptr, 3), "");
  EXPECT_EQ(Text({-1e10, 0}, nullptr, nullptr, 3), "");
}

TEST(LocalDateTime, ShowsEveryMillisecondAndCarriesIntoTheSecond) {
  for (int millisecond = 0; millisecond < 1000; ++millisecond) {
    // Most thousandths have no exact binary value, so cutting off digits instead of rounding could
    // show a millisecond too few.
    ASSERT_EQ(Text({kNewYear2024, millisecond / 1000.0}, "", "s", 3),
              "0." + std::to_string(1000 + millisecond).substr(1));
  }
  // 0.9996 rounds to a full second, which must carry through to the year. The row below needs the
  // same carry although it shows only the date. These texts expect local time to be UTC.
  EXPECT_EQ(Text({kNewYear2024 - 1, 0.9996}, nullptr, nullptr, 3), "01/01/24 00:00:00.000");
  EXPECT_EQ(Text({kNewYear2024 - 1, 0.5}, nullptr, "", 0), "01/01/24");
  EXPECT_EQ(Text({kNewYear2024 + 0.5, 0.75}, "", nullptr, 3), "00:00:01.250");
  EXPECT_EQ(Text({-1, -0.25}, "yyyy", nullptr, 3), "1903 23:59:58.750");
}

TEST(LocalDateTimeTextsTest, FollowsARunOfTimesAsSingleCallsDo) {
  // Local time is 17 seconds ahead of UTC, so local minutes do not start at multiples of 60 in the
  // time value. Any reuse of an earlier text must go by local minutes.
  const test::ScopedTimeZone zone("ODD-0:00:17");
  constexpr double kMidnight = 3'135'628'783;
  // The order matters, since one object handles them all: a carry over midnight, an empty time, a
  // new minute, an infinite time and a step back each follow what the time before left behind.
  const SecondsFraction times[] = {
      {kMidnight - 1, 0.25}, {kMidnight - 1, 0.9996}, {},
      {kMidnight + 9, 0.05}, {kMidnight + 59, 0},     {kMidnight + 60, 0},
      {HUGE_VAL, 0},         {kMidnight + 61, 0.5},   {kMidnight - 60, 0}};
  LocalDateTimeTexts texts(3);
  for (const SecondsFraction& time : times) {
    texts.Set(time);
    AString expected;
    FormatLocalDateTime(expected, time, nullptr, "", 3, false);
    EXPECT_EQ(texts.date(), expected.view());
    FormatLocalDateTime(expected, time, "", nullptr, 3, false);
    EXPECT_EQ(texts.time(), expected.view());
  }
}

}  // namespace
}  // namespace jxhist
