#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/date_picture.h"
#include "platform/system_time.h"
#include "platform/user_locale.h"
#include "support/fake_clock.h"
#include "support/time_zone.h"

namespace jxhist {
namespace {

constexpr std::uint64_t kTopBit = 1ULL << 63;

TEST(SystemTime, SplitsEveryFileTimeWithoutTheTopBit) {
  EXPECT_EQ(FileTimeToSystemTime(0), (SystemTime{1601, 1, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(FileTimeToSystemTime(kUnixEpochFileTime - 1),
            (SystemTime{1969, 12, 3, 31, 23, 59, 59, 999}));
  EXPECT_EQ(FileTimeToSystemTime(kTopBit - 1), (SystemTime{30828, 9, 4, 14, 2, 48, 5, 477}));
  EXPECT_EQ(FileTimeToSystemTime(kTopBit), std::nullopt);
  EXPECT_EQ(SystemTimeToTm({.year = 2000, .month = 3, .day = 1}).tm_yday, 60);
  EXPECT_EQ(SystemTimeToTm({.year = 1900, .month = 3, .day = 1}).tm_yday, 59);
}

TEST(SystemTime, LocalFileTimesFollowTheZoneAndDoNotWrap) {
  const test::ScopedTimeZone zone("NST3:30");
  EXPECT_EQ(FileTimeToLocalFileTime(12'600 * kTicksPerSecond + 7), 7U);
  EXPECT_EQ(FileTimeToLocalFileTime(0), std::nullopt);
  EXPECT_EQ(FileTimeToLocalFileTime(kTopBit), std::nullopt);
}

TEST(SystemTime, ZoneSpecificTimesFollowTheSeasonUnderThePresentRules) {
  const test::ScopedTimeZone zone("America/New_York");
  const test::FakeClock clock(std::chrono::sys_days(std::chrono::year(2024) / 1 / 15));
  // 2003-03-09 07:00 UTC. Today's summer time begins then, four weeks before that year's did.
  constexpr std::uint64_t kChange = kUnixEpochFileTime + 1'047'193'200 * kTicksPerSecond;
  EXPECT_EQ(FileTimeToTzSpecificLocalTime(kChange - 1),
            (SystemTime{2003, 3, 0, 9, 1, 59, 59, 999}));
  EXPECT_EQ(FileTimeToTzSpecificLocalTime(kChange), (SystemTime{2003, 3, 0, 9, 3, 0, 0, 0}));
  EXPECT_EQ(FileTimeToTzSpecificLocalTime(kTopBit), std::nullopt);
}

TEST(DatePicture, ShowsEveryField) {
  const SystemTime time{2005, 3, 5, 4, 15, 6, 7, 0};
  const std::pair<const char*, const char*> cases[] = {
      {"d dd ddd dddd", "4 04 Fri Friday"},
      {"M MM MMM MMMM", "3 03 Mar March"},
      {"y yy yyyy", "5 05 2005"},
      {"h hh H HH m mm s ss t tt", "3 03 15 15 6 06 7 07 PM PM"},
      {"%d '%n%#S'", "%4 %n%#S"},
      {"[ddddd yyy HHH gg]", "[   ]"},
      {"d 'de' MMMM''年 'days", "4 de March年 days"},
  };
  for (const auto& [picture, text] : cases) EXPECT_EQ(FormatByPicture(time, picture), text);
  EXPECT_EQ(FormatByPicture(time, std::string(511, '-')).size(), 511U);
  EXPECT_EQ(FormatByPicture(time, std::string(512, '-')), "");
}

TEST(UserLocale, TurnsTheFormatsOfLocalesIntoPictures) {
  const std::pair<const char*, const char*> cases[] = {
      {"%d.%m.%Y", "dd.MM.yyyy"},  {"%-d/%-m/%Oy", "d/M/yy"}, {"%T", "HH:mm:ss"},
      {"%e de %B", "d' de 'MMMM"}, {"%r", "hh:mm:ss tt"},     {"%l:%M:%S %P %Z", "h:mm:ss tt"},
      {"%Y年%m月%", "yyyy年MM月"},
  };
  for (const auto& [format, picture] : cases) EXPECT_EQ(FormatToPicture(format), picture);
  EXPECT_EQ(FormatToPicture("%r", "%p %I.%M.%S"), "tt hh.mm.ss");
}

TEST(UserLocale, FallsBackToTheCLocale) {
  setenv("LC_ALL", "xx_YY.UTF-8", 1);
  EXPECT_EQ(UserLocale::Get().short_date_picture(), "MM/dd/yy");
  EXPECT_EQ(UserLocale::Get().time_picture(), "HH:mm:ss");
}

}  // namespace
}  // namespace jxhist
