/*
 * Turns a number into display text by a format code. Render picks the family from the code's range
 * and returns the text, or nothing if the format cannot show the value. FormatDisplayValue then
 * fits the text to the caller's buffer, falls back on the general format for plain numbers, and
 * fills with stars if nothing fits. FormatDisplayString calls it with a narrow size and then, if
 * needed, a wide one.
 */
#include "values/display_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "values/ole_date_calendar.h"

namespace jxhist {
namespace {

// The first code of each family of formats.
constexpr std::uint32_t kFirstFixed = 1;
// Each family ends just before the next one starts, and Render relies on this ascending order.
// Fixed codes run from 1 to 9 and so give 0 to 8 decimals.
constexpr std::uint32_t kFirstScientific = 10;
constexpr std::uint32_t kFirstPadded = 19;
constexpr std::uint32_t kFirstScaled = 26;
constexpr std::uint32_t kFirstElapsed = 35;
constexpr std::uint32_t kFirstDate = 44;
constexpr std::uint32_t kFirstHex = 56;
constexpr std::uint32_t kFirstLongDate = 64;
constexpr std::uint32_t kFormatCount = 74;

// In a picture, Y and y are the year in four or two digits, M the month, D the day, h hours,
// m minutes, N all the elapsed minutes, s seconds, and t, c and f their first 1 to 3 decimals.
constexpr std::array<std::string_view, kFirstDate - kFirstElapsed> kElapsedPictures = {
    "h:m", "h:m:s", "h:m:s.t", "h:m:s.c", "h:m:s.f", "N:s", "N:s.t", "N:s.c", "N:s.f"};
// The array sizes come from the family limits, here 56 - 44 = 12. A picture's place is its code
// less the first code, so inserting one shifts the codes after it.
constexpr std::array<std::string_view, kFirstHex - kFirstDate> kDatePictures = {
    "h:m",         "h:m:s",   "M/D h:m",   "M/D h:m:s", "M/D/y",     "M/D/y h:m",
    "M/D/y h:m:s", "D/M h:m", "D/M h:m:s", "D/M/y",     "D/M/y h:m", "D/M/y h:m:s"};
constexpr std::array<std::string_view, kFormatCount - kFirstLongDate> kLongDatePictures = {
    "M/D/Y",       "M/D/Y h:m", "M/D/Y h:m:s", "D/M/Y",       "D/M/Y h:m",
    "D/M/Y h:m:s", "Y-M-D",     "Y-M-D h:m",   "Y-M-D h:m:s", "h:m:s.t"};

// Room for the greatest double in fixed notation, with its sign and decimals.
constexpr std::uint32_t kMaxTextSize = 328;

// Nothing when the format cannot show the value.
using Text = std::optional<std::string>;

// The arguments are those of std::to_chars, which unlike printf ignores the host's locale.
template <typename... Arguments>
std::string UpperCaseChars(Arguments... arguments) {
  char buffer[kMaxTextSize];
  // std::to_chars writes no terminator, so the returned end pointer sets the length.
  std::string text(buffer, std::to_chars(buffer, buffer + kMaxTextSize, arguments...).ptr);
  // Lower-case letters come from exponents, hexadecimal digits, "inf" and "nan". The exponent code
  // searches for a capital E, so it depends on this step.
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Zeros go after a minus sign and blanks before it: "-5" at width 4 becomes "-005". Text that is
// already wide enough is not cut.
std::string Pad(std::string text, std::size_t width, char fill = '0') {
  const std::size_t position = fill == '0' && text.starts_with('-') ? 1 : 0;
  if (text.size() < width) text.insert(position, width - text.size(), fill);
  return text;
}

std::string Digits(std::int64_t number, std::size_t width) {
  return Pad(std::to_string(number), width);
}

// An exponent has a sign and at least three digits until the text is known to fit, as 1E+010.
std::string Decimal(double value, std::chars_format format, std::uint32_t precision) {
  constexpr std::size_t kExponentDigits = 3;
  std::string text = UpperCaseChars(value, format, static_cast<int>(precision));
  const std::size_t exponent = text.find('E');
  if (exponent == std::string::npos) return text;
  // The 2 stands for the E and its sign: 1E+10 has two digits and gets one zero, giving 1E+010.
  const std::size_t digits = text.size() - exponent - 2;
  if (digits < kExponentDigits) text.insert(exponent + 2, kExponentDigits - digits, '0');
  return text;
}

// What is shown has the exponent's digits without leading zeros, as 1E+10 or 0E+0.
void ShortenExponent(std::string& text) {
  const std::size_t exponent = text.find('E');
  if (exponent == std::string::npos) return;
  const std::size_t first_digit = exponent + 2;
  // For 0E+000 no other digit is found and the difference is huge, so the minimum below limits the
  // cut to two zeros and leaves 0E+0.
  const std::size_t zeros = text.find_first_not_of('0', first_digit) - first_digit;
  text.erase(first_digit, std::min(zeros, text.size() - first_digit - 1));
}

// The general and the scientific formats are those that write an exponent.
bool ShowsExponent(std::uint32_t code) {
  return code == kDisplayGeneral || code >= kFormatCount ||
         (code >= kFirstScientific && code < kFirstPadded);
}

std::string General(double value) {
  constexpr std::uint32_t kSignificantDigits = 6;
  return Decimal(value, std::chars_format::general, kSignificantDigits);
}

std::string Fixed(double value, std::uint32_t decimals) {
  return Decimal(value, std::chars_format::fixed, decimals);
}

std::string Scientific(double value, std::uint32_t decimals) {
  return Decimal(value, std::chars_format::scientific, decimals);
}

std::string Padded(double value, std::size_t width) {
  // Infinities and NaN are padded with blanks, because zeros before "INF" would make no sense.
  return Pad(Fixed(value, 0), width, std::isfinite(value) ? '0' : ' ');
}

// The index picks the unit by its quotient and the decimals by its remainder: index 4 means
// minutes with one decimal, so 0.5 days gives 720.0.
std::string Scaled(double days, std::uint32_t index) {
  constexpr double kUnitsPerDay[] = {24, 1440, 86400};
  constexpr std::uint32_t kFormatsPerUnit = 3;
  return Fixed(days * kUnitsPerDay[index / kFormatsPerUnit], index % kFormatsPerUnit);
}

Text Hexadecimal(double value, std::size_t width) {
  constexpr double kInt64Limit = 0x1p63;
  // Checked before the cast, which is undefined for a NaN or a number outside 64 bits.
  if (std::isnan(value) || std::abs(value) >= kInt64Limit) return std::nullopt;
  // Drops the fraction and keeps the low 32 bits, so -1 shows as 0xFFFFFFFF.
  const auto bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
  return "0x" + Pad(UpperCaseChars(bits, 16), width);
}

std::string PictureField(char letter, const OleDateCalendar& date, std::chrono::milliseconds time) {
  // The hours are not reduced to a day, so an elapsed 1.5 days shows 36 hours, and N gives 2160
  // minutes.
  const std::chrono::hh_mm_ss parts(time);
  switch (letter) {
    case 'Y':
      return Digits(date.year, 4);
    case 'y':
      return Digits(date.year % 100, 2);
    case 'M':
      return Digits(date.month, 2);
    case 'D':
      return Digits(date.day, 2);
    case 'h':
      return Digits(parts.hours().count(), 2);
    case 'N':
      return Digits(std::chrono::floor<std::chrono::minutes>(time).count(), 2);
    case 'm':
      return Digits(parts.minutes().count(), 2);
    case 's':
      return Digits(parts.seconds().count(), 2);
    case 't':
      // The decimals are cut, not rounded: 987 ms gives 9 here, 98 for c and 987 for f.
      return Digits(parts.subseconds().count() / 100, 1);
    case 'c':
      return Digits(parts.subseconds().count() / 10, 2);
    case 'f':
      return Digits(parts.subseconds().count(), 3);
    default:
      return {letter};
  }
}

std::string FillPicture(std::string_view picture, const OleDateCalendar& date,
                        std::chrono::milliseconds time) {
  std::string text;
  for (const char letter : picture) text += PictureField(letter, date, time);
  return text;
}

Text Elapsed(double days, std::string_view picture) {
  constexpr double kLimit = 2147483647;
  // The bound keeps the cast to a 32-bit day count in range.
  if (std::isnan(days) || days < 0 || days >= kLimit) return std::nullopt;
  const std::chrono::days whole_days(static_cast<std::int32_t>(days));
  // The elapsed pictures hold no date letters, so the empty calendar is not read.
  return FillPicture(picture, {}, whole_days + TimeOfDay(days));
}

Text Date(double date, std::string_view picture) {
  if (std::isnan(date) || date < 0 || date >= kOleDateLimit) return std::nullopt;
  OleDateCalendar calendar;
  OleDateToCalendar(&date, &calendar);
  return FillPicture(picture, calendar, TimeOfDay(date));
}

Text Render(double value, std::uint32_t code) {
  // Codes past the last family must leave here, or the final lookup would read beyond its array.
  if (code == kDisplayGeneral || code >= kFormatCount) return General(value);
  if (code < kFirstScientific) return Fixed(value, code - kFirstFixed);
  if (code < kFirstPadded) return Scientific(value, code - kFirstScientific);
  // The widths run from 2 for code 19 to 8 for code 25.
  if (code < kFirstScaled) return Padded(value, code - kFirstPadded + 2);
  if (code < kFirstElapsed) return Scaled(value, code - kFirstScaled);
  if (code < kFirstDate) return Elapsed(value, kElapsedPictures[code - kFirstElapsed]);
  if (code < kFirstHex) return Date(value, kDatePictures[code - kFirstDate]);
  if (code < kFirstLongDate) return Hexadecimal(value, code - kFirstHex + 1);
  return Date(value, kLongDatePictures[code - kFirstLongDate]);
}

}  // namespace

// Returns the length without the terminator, or the negated number of stars if the value cannot be
// shown. `size` includes the terminator, so the text must be shorter than it.
std::int32_t FormatDisplayValue(double value, std::uint32_t code, char* buffer,
                                std::uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;
  Text text = Render(value, code);
  // Only the fixed, scientific and padded families fall back. With two decimals and a size of 14,
  // 1e12 needs 16 characters, so it becomes 1E+012 and is shown as 1E+12. The code changes too, so
  // that the exponent is shortened below.
  if (text && text->size() >= size && code < kFirstScaled) {
    text = General(value);
    code = kDisplayGeneral;
  }
  if (!text || text->size() >= size) return FillStars(buffer, size);
  // Comes after the size test, so 1E+10 is accepted only where 1E+010 and its terminator fit, in 7
  // bytes.
  if (ShowsExponent(code)) ShortenExponent(*text);
  *std::ranges::copy(*text, buffer).out = '\0';
  return static_cast<std::int32_t>(text->size());
}

std::int32_t FormatDisplayString(double value, std::uint32_t code, AString& out) {
  // The first attempt is narrow so that a very long plain number falls back on the general format.
  constexpr std::uint32_t kUsualSize = 32;
  char buffer[kMaxTextSize];
  std::int32_t length = FormatDisplayValue(value, code, buffer, kUsualSize);
  // The second pass is for scaled numbers of more than 31 characters. A value that its format
  // cannot show gets its stars again, and the length stays negative.
  if (length < 0) length = FormatDisplayValue(value, code, buffer, kMaxTextSize);
  out = buffer;
  return length;
}

AString NumberText(double number) {
  AString text;
  FormatDisplayString(number, kDisplayGeneral, text);
  return text;
}

std::int32_t FillStars(char* buffer, std::uint32_t size) {
  constexpr std::uint32_t kMaxStars = 15;
  if (buffer == nullptr || size == 0) return 0;
  // One byte is kept for the terminator: a size of 10 gives nine stars and returns -9, and a size
  // of 1 gives an empty string and 0.
  const std::uint32_t stars = std::min(size - 1, kMaxStars);
  *std::fill_n(buffer, stars, '*') = '\0';
  return -static_cast<std::int32_t>(stars);
}

}  // namespace jxhist
