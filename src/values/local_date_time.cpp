/*
 * Turns times in seconds into local date and time texts, rounded to a chosen number of decimals.
 * Both ways round first and convert to a calendar time afterwards, so that a carry reaches the
 * minute, the hour and the date. FormatLocalDateTime works out the whole text at each call and
 * writes the fraction into the time picture as quoted text. LocalDateTimeTexts keeps the text of
 * the current minute with marks in it, and Set replaces the marks by seconds and fraction until a
 * time falls outside that minute.
 */
#include "values/local_date_time.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "platform/date_picture.h"
#include "platform/saturate.h"
#include "platform/user_locale.h"

namespace jxhist {
namespace {

// Nine digits make at most 999999999, which fits the 32-bit integer in FractionText; ten might
// not.
constexpr std::uint32_t kMaxDigits = 9;

constexpr double kSecondsPerMinute = 60;

// Stand for what changes within a minute. No locale's text holds these characters.
constexpr char kSecondsMark = '\x01';
constexpr char kShortSecondsMark = '\x02';
constexpr char kFractionMark = '\x03';

// `value` with its decimal point moved `digits` places to the right.
double ShiftDecimals(double value, std::uint32_t digits) {
  for (std::uint32_t i = 0; i < digits; ++i) value *= 10;
  return value;
}

// Cuts off what lies beyond `digits` and fills up the front with zeros: 0.0075 with 3 digits
// becomes 7.5, then "7", then ".007".
std::string FractionText(double fraction, std::uint32_t digits) {
  std::string text = std::to_string(SaturateCast<std::uint32_t>(ShiftDecimals(fraction, digits)));
  if (text.size() < digits) text.insert(0, digits - text.size(), '0');
  return '.' + text;
}

std::string InsertAfterSeconds(std::string_view picture, const std::string& text) {
  std::string result;
  bool quoted = false;
  while (!picture.empty()) {
    const char next = picture.front();
    picture.remove_prefix(1);
    result += next;
    if (next == kPictureQuote) quoted = !quoted;
    // Only the last 's' of an unquoted run takes the text: with ".123", "HH:mm:ss tt" becomes
    // "HH:mm:ss'.123' tt".
    if (quoted || next != 's' || picture.starts_with('s')) continue;

    // The text opens a quoted part, which takes in one that follows directly.
    result += kPictureQuote;
    result += text;
    quoted = picture.starts_with(kPictureQuote);
    if (quoted) {
      picture.remove_prefix(1);
    } else {
      result += kPictureQuote;
    }
  }
  return result;
}

// The second in which `time` lies once it is rounded, and a fraction that starts with the rounded
// digits. That fraction lies in the middle of its last digit, where cutting off cannot lose one.
SecondsFraction RoundForDisplay(const SecondsFraction& time, std::uint32_t digits) {
  const double scale = ShiftDecimals(1, digits);
  const double seconds = std::floor(time.seconds);
  // `time.seconds` may have decimals of its own; they move into the fraction.
  const double fraction = time.fraction + (time.seconds - seconds);
  const double units = std::floor(ShiftDecimals(fraction, digits) + 0.5);
  // With 3 digits, 59 s and 0.9996 give 1000 units, so 1 is carried: the result is 60 s and
  // 0.0005, which is shown as ".000".
  const double carry = std::floor(units / scale);
  return {seconds + carry, (units - carry * scale + 0.5) / scale};
}

std::optional<SystemTime> ToLocalSystemTime(double seconds) {
  if (!std::isfinite(seconds)) return std::nullopt;
  const auto local = FileTimeToLocalFileTime(SecondsFractionToFileTime({seconds, 0}));
  return local ? FileTimeToSystemTime(*local) : std::nullopt;
}

std::string DateText(const SystemTime& time, const char* format) {
  if (format == nullptr) return FormatByPicture(time, UserLocale::Get().short_date_picture());
  return *format != '\0' ? FormatByPicture(time, format) : "";
}

std::string TimeText(const SystemTime& time, const char* format, std::uint32_t digits,
                     double fraction) {
  AString picture;
  BuildFractionalTimeFormat(picture, format, digits, fraction);
  return picture.empty() ? "" : FormatByPicture(time, picture);
}

// Each search starts at the front again, which comes to an end because a mark is no part of a
// conversion.
void Mark(std::string& format, std::string_view conversion, char mark) {
  for (auto at = format.find(conversion); at != std::string::npos; at = format.find(conversion)) {
    format.replace(at, conversion.size(), 1, mark);
  }
}

// Seconds and fraction become marks that strftime copies as plain characters, so one formatted
// text serves a whole minute.
std::string MarkedTimeFormat() {
  std::string format =
      LocalePictureToFormat(InsertAfterSeconds(UserLocale::Get().time_picture(), {kFractionMark}));
  Mark(format, "%S", kSecondsMark);
  Mark(format, "%#S", kShortSecondsMark);
  return format;
}

}  // namespace

void FormatLocalDateTime(AString& out, const SecondsFraction& time, const char* date_format,
                         const char* time_format, std::uint32_t digits, bool time_first) {
  const SecondsFraction rounded = RoundForDisplay(time, std::min(digits, kMaxDigits));
  // The rounded seconds pick the date as well: 23:59:59.9996 with 3 digits shows 00:00:00.000 of
  // the next day.
  const auto local = time.IsNoTime() ? std::nullopt : ToLocalSystemTime(rounded.seconds);
  if (!local) {
    out = AString();
    return;
  }
  std::string first = DateText(*local, date_format);
  std::string second = TimeText(*local, time_format, digits, rounded.fraction);
  if (time_first) first.swap(second);
  if (!first.empty() && !second.empty()) first += ' ';
  out = first.append(second);
}

void BuildFractionalTimeFormat(AString& out, const char* time_format, std::uint32_t digits,
                               double fraction) {
  if (time_format == nullptr) time_format = UserLocale::Get().time_picture().c_str();
  if (digits == 0 || *time_format == '\0') {
    out = time_format;
    return;
  }
  // The same limit as in RoundForDisplay, so that the digits shown are the ones that were rounded.
  out = InsertAfterSeconds(time_format, FractionText(fraction, std::min(digits, kMaxDigits)));
}

LocalDateTimeTexts::LocalDateTimeTexts(std::uint32_t digits)
    : digits_(std::min(digits, kMaxDigits)), time_format_(MarkedTimeFormat()) {}

void LocalDateTimeTexts::Set(const SecondsFraction& time) {
  const SecondsFraction rounded = RoundForDisplay(time, digits_);
  time_.clear();
  if (time.IsNoTime() || !EnterMinute(rounded.seconds)) {
    // Without this, a later time in the same minute would take the shortcut in EnterMinute and
    // keep the empty date.
    minute_start_ = kNoMinute;
    date_.clear();
    return;
  }
  // From 0 to 59, as EnterMinute has just made sure that the minute holds these seconds.
  const auto second = static_cast<int>(rounded.seconds - minute_start_);
  for (const char next : marked_time_) {
    if (next == kSecondsMark || next == kShortSecondsMark) {
      // Second 7 gives "07" for the one mark and "7" for the short one.
      if (next == kSecondsMark || second >= 10) time_ += static_cast<char>('0' + second / 10);
      time_ += static_cast<char>('0' + second % 10);
    } else if (next != kFractionMark) {
      time_ += next;
    } else if (digits_ > 0) {
      time_ += FractionText(rounded.fraction, digits_);
    }
  }
}

bool LocalDateTimeTexts::EnterMinute(double seconds) {
  // While `minute_start_` is kNoMinute, no value passes both tests, so the calendar is asked. NaN
  // fails them too and is then turned down by ToLocalSystemTime.
  if (seconds >= minute_start_ && seconds < minute_start_ + kSecondsPerMinute) {
    return true;
  }
  const std::optional<SystemTime> local = ToLocalSystemTime(seconds);
  if (!local) return false;
  // If 125 falls on local second 5, the minute starts at 120 and serves the times from there to
  // just below 180.
  minute_start_ = seconds - local->second;
  date_ = DateText(*local, nullptr);
  marked_time_ = UserLocale::Get().Format(time_format_, SystemTimeToTm(*local));
  return true;
}

}  // namespace jxhist
