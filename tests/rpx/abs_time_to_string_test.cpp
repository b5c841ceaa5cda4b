#include "vq/rpx/osdep/abs_time_to_string.h"

#include <gtest/gtest.h>

#include <string>

#include "support/time_zone.h"
#include "vq/rpx/exception/exception.h"

namespace vq::rpx::osdep {
namespace {

constexpr std::int64_t kNewYear1970 = 2'082'844'800;
constexpr std::int64_t kNewYear2024 = 3'786'912'000;
constexpr std::int64_t kNewYear1601 = -9'561'628'800;
constexpr std::int64_t kNewYear10000 = kNewYear1970 + 253'402'300'800;

AbsTime At(std::int64_t seconds, double fraction = 0) {
  AbsTime time = AbsTime::FromWholeSeconds(seconds);
  return time += AbsTime(0, 0, static_cast<std::uint32_t>(fraction * 0x1p32), 0);
}

std::string Iso(const AbsTime& time, std::uint32_t digits, TimeMode mode = TimeMode::kUtc) {
  return String(AbsTimeToString(time, u"%Y-%m-%d", u"%H:%M:%S", digits, mode, false, nullptr))
      .c_str();
}

TEST(AbsTimeToString, LaysOutTheParts) {
  const auto text = [](const char16_t* date, const char16_t* clock, bool time_first,
                       const char16_t* suffix) -> std::string {
    const AbsTime time = At(kNewYear2024 + 3723, 0.05);
    return String(AbsTimeToString(time, date, clock, 2, TimeMode::kUtc, time_first, suffix))
        .c_str();
  };
  EXPECT_EQ(text(nullptr, nullptr, false, nullptr), "01/01/24 01:02:03.05");
  EXPECT_EQ(text(u"%Y年%#m月", u"%#I:%M:%S", true, u"%p"), "1:02:03.05 AM 2024年1月");
  EXPECT_EQ(text(u"", u"%#S %%S %%#d %S %", false, u""), "3.05 %S %#d 03.05 %");
  EXPECT_EQ(text(u"%a %j", u"", false, u"UTC"), "Mon 001");
  EXPECT_EQ(text(std::u16string(512, u'x').c_str(), u"", false, nullptr), "");
}

TEST(AbsTimeToString, CarriesARoundedFractionExactlyOnce) {
  AbsTime last_instant = At(kNewYear2024);
  last_instant -= AbsTime(0, 0, 0, 1);
  for (const TimeMode mode : {TimeMode::kUtc, TimeMode::kLocal, TimeMode::kLocalFileTime}) {
    EXPECT_EQ(Iso(At(kNewYear2024 - 1, 0.9996), 3, mode), "2024-01-01 00:00:00.000");
    EXPECT_EQ(Iso(At(kNewYear2024 - 1, 0.99999999), 3, mode), "2024-01-01 00:00:00.000");
    EXPECT_EQ(Iso(last_instant, 1, mode), "2024-01-01 00:00:00.0");
    EXPECT_EQ(Iso(At(kNewYear1970 - 1, 0.7), 3, mode), "1969-12-31 23:59:59.700");
    EXPECT_EQ(Iso(At(-3, 0.75), 2, mode), "1903-12-31 23:59:57.75");
  }
}

TEST(AbsTimeToString, ShowsLocalTime) {
  {
    const jxhist::test::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(Iso(At(kNewYear2024), 0, TimeMode::kLocal), "2024-01-01 01:00:00");
    EXPECT_EQ(Iso(At(kNewYear2024 + 182 * 86'400), 0, TimeMode{7}), "2024-07-01 02:00:00");
  }
  const jxhist::test::ScopedTimeZone zone("EST5");
  EXPECT_EQ(Iso(At(0), 0), "1904-01-01 00:00:00");
  EXPECT_EQ(Iso(At(kNewYear2024, 0.75), 0, TimeMode::kLocal), "2023-12-31 19:00:01");
  EXPECT_EQ(Iso(At(kNewYear2024, 0.75), 0, TimeMode::kLocalFileTime), "2023-12-31 19:00:00");
  EXPECT_EQ(Iso(At(kNewYear1970 + (1LL << 31), 0.75), 0, TimeMode::kLocal), "2038-01-18 22:14:08");
}

TEST(AbsTimeToString, RefusesWhatItCannotShow) {
  EXPECT_EQ(Iso(AbsTime::Minimum, 3), "");
  EXPECT_THROW(Iso(AbsTime::Minimum, 4), exception::InvalidArgument);
  EXPECT_EQ(Iso(At(kNewYear1601), 0), "1601-01-01 00:00:00");
  EXPECT_EQ(Iso(At(kNewYear10000 - 1), 0), "9999-12-31 23:59:59");
  // The ticks of 2^57 seconds wrap around to 1904.
  for (const AbsTime& time :
       {At(kNewYear1601 - 1), At(kNewYear10000), At(1LL << 57), AbsTime::Maximum}) {
    EXPECT_THROW(Iso(time, 3), exception::OutOfRange);
    EXPECT_THROW(Iso(time, 3, TimeMode::kLocal), exception::OutOfRange);
  }
}

}  // namespace
}  // namespace vq::rpx::osdep
