#include "vq/rpx/osdep/abs_time_to_string.h"

#include <langinfo.h>

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/date_picture.h"
#include "platform/user_locale.h"
#include "vq/rpx/exception/exception.h"
#include "vq/rpx/osdep/calendar.h"

namespace vq::rpx::osdep {
namespace {

using jxhist::UserLocale;

// The units in a second, by the number of fractional digits.
constexpr std::array kFractionScales = {1, 10, 100, 1000};

std::string Narrow(const char16_t* text) { return String(WString(text)).c_str(); }

std::string GetLocaleDateFormat() {
  return jxhist::LocalePictureToFormat(UserLocale::Get().short_date_picture());
}

std::string GetLocaleTimeFormat() {
  return jxhist::LocalePictureToFormat(UserLocale::Get().time_picture());
}

AbsTime StartOfSecond(const AbsTime& time) {
  return AbsTime::FromWholeSeconds(time.ToInteger<std::int64_t>());
}

// What a clock shows after the second, also before 1904.
double FractionOfSecond(const AbsTime& time) {
  return (time - StartOfSecond(time)).FractionAsDouble();
}

void InsertAfterSeconds(std::string& format, std::string_view text) {
  for (auto at = format.find('%'); at != std::string::npos; at = format.find('%', at)) {
    at += format[at + 1] == '#' ? 2 : 1;
    if (at == format.size()) break;
    if (format[at++] == 'S') format.insert(at, text);
  }
}

// Writes the rounded fraction into `format`. If it rounds to one, `time` becomes the next second.
void AddFractionalSeconds(std::string& format, AbsTime& time, std::uint32_t digits) {
  const int scale = kFractionScales[digits];
  auto units = static_cast<int>(std::round(FractionOfSecond(time) * scale));
  if (units == scale) {
    time = StartOfSecond(time);
    time += AbsTime(1);
    units = 0;
  }
  // The leading one of the scale keeps the zeros behind it.
  InsertAfterSeconds(format, nl_langinfo(RADIXCHAR) + std::to_string(scale + units).substr(1));
}

std::tm ToCalendar(const AbsTime& time, TimeMode mode, bool round_to_nearest) {
  if (mode == TimeMode::kUtc) return AbsTimeToUtcSystemTime(time);
  if (mode == TimeMode::kLocalFileTime) return AbsTimeToLocalSystemTime(time);
  return AbsTimeToLocalTm(time, round_to_nearest);
}

std::string Join(const std::string& first, const std::string& second) {
  return first.empty() || second.empty() ? first + second : first + ' ' + second;
}

}  // namespace

WString AbsTimeToString(AbsTime time, const char16_t* date_format, const char16_t* time_format,
                        std::uint32_t fractional_digits, TimeMode mode, bool time_first,
                        const char16_t* time_suffix) {
  if (fractional_digits >= kFractionScales.size()) exception::ThrowInvalidArgument();
  if (time == AbsTime::Minimum) return {};

  const std::string date = date_format != nullptr ? Narrow(date_format) : GetLocaleDateFormat();
  std::string clock = time_format != nullptr ? Narrow(time_format) : GetLocaleTimeFormat();
  if (!clock.empty()) {
    if (time_suffix != nullptr) clock = Join(clock, Narrow(time_suffix));
    if (fractional_digits > 0) AddFractionalSeconds(clock, time, fractional_digits);
  }
  const std::string format = time_first ? Join(clock, date) : Join(date, clock);
  const std::tm record = ToCalendar(time, mode, fractional_digits == 0);
  return WString(UserLocale::Get().Format(format, record).c_str());
}

}  // namespace vq::rpx::osdep
