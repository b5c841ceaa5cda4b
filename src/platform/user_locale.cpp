/*
 * Reads the user's date and time layouts from the C library and translates them from strftime
 * formats into pictures. FormatToPicture walks a format from one percent sign to the next, passing
 * the text between to AppendLiteral and the conversions to ConversionToPicture. UserLocale does
 * this once, when it is built, and formats with the same locale handle afterwards.
 */
#include "platform/user_locale.h"

#include <langinfo.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace jxhist {
namespace {

struct Conversion {
  char letter;
  std::string_view picture;
};

// A letter that is not listed gets an empty picture and so drops out.
constexpr Conversion kConversions[] = {
    {'a', "ddd"},      {'A', "dddd"},       {'b', "MMM"},         {'h', "MMM"},   {'B', "MMMM"},
    {'d', "dd"},       {'e', "d"},          {'m', "MM"},          {'y', "yy"},    {'Y', "yyyy"},
    {'H', "HH"},       {'k', "H"},          {'I', "hh"},          {'l', "h"},     {'M', "mm"},
    {'S', "ss"},       {'p', "tt"},         {'P', "tt"},          {'R', "HH:mm"}, {'T', "HH:mm:ss"},
    {'D', "MM/dd/yy"}, {'F', "yyyy-MM-dd"}, {'r', "hh:mm:ss tt"},
};

std::string_view ConversionToPicture(std::string_view flags, char letter) {
  const auto* found = std::ranges::find(kConversions, letter, &Conversion::letter);
  if (found == std::end(kConversions)) return {};
  const bool unpadded = flags.find_first_of("-_") != std::string_view::npos;
  // These pictures are a doubled letter, so cutting one leaves the unpadded form: "%-d" gives "d".
  // The pictures of 'e', 'k' and 'l' are single letters already and would end up empty.
  const bool paddable = std::string_view("dmyHIMS").find(letter) != std::string_view::npos;
  return unpadded && paddable ? found->picture.substr(1) : found->picture;
}

void AppendLiteral(std::string& picture, std::string_view text) {
  // Text with a picture letter needs quotes, or "de" would show the day. Apostrophes are dropped,
  // as one would end the quotes early.
  const bool quoted = text.find_first_of("dMyghHmst") != std::string_view::npos;
  if (quoted) picture += '\'';
  std::ranges::remove_copy(text, std::back_inserter(picture), '\'');
  if (quoted) picture += '\'';
}

locale_t OpenLocale() {
  const locale_t locale = newlocale(LC_TIME_MASK, "", nullptr);
  return locale != nullptr ? locale : newlocale(LC_TIME_MASK, "C", nullptr);
}

}  // namespace

std::string FormatToPicture(std::string_view format, std::string_view twelve_hour_format) {
  std::string picture;
  while (!format.empty()) {
    const std::size_t percent = format.find('%');
    AppendLiteral(picture, format.substr(0, percent));
    if (percent == std::string_view::npos) break;
    const std::size_t letter = format.find_first_not_of("-_0^#EO", percent + 1);
    if (letter == std::string_view::npos) break;
    if (format[letter] == 'r' && !twelve_hour_format.empty()) {
      // The inner call gets no twelve-hour format, so a %r in it takes the table's picture and the
      // recursion ends.
      picture += FormatToPicture(twelve_hour_format);
    } else {
      picture += ConversionToPicture(format.substr(percent, letter - percent), format[letter]);
    }
    format.remove_prefix(letter + 1);
  }
  // A conversion left out at the end leaves its space behind, as the zone does in "%T %Z".
  picture.erase(picture.find_last_not_of(' ') + 1);
  return picture;
}

const UserLocale& UserLocale::Get() {
  // It is never destroyed, because the host's threads may still format while the process exits.
  static const UserLocale* const locale = new UserLocale;
  return *locale;
}

// locale_ is declared first, so it is open before the pictures are read from it.
UserLocale::UserLocale()
    : locale_(OpenLocale()),
      short_date_picture_(FormatToPicture(nl_langinfo_l(D_FMT, locale_))),
      time_picture_(
          FormatToPicture(nl_langinfo_l(T_FMT, locale_), nl_langinfo_l(T_FMT_AMPM, locale_))) {}

std::string UserLocale::Format(std::string_view format, const std::tm& time) const {
  // The C library's flag for "no leading zero" is '-'. Stepping by two passes over "%%".
  std::string native(format);
  for (auto at = native.find('%'); at != std::string::npos; at = native.find('%', at + 2)) {
    if (native[at + 1] == '#') native[at + 1] = '-';
  }
  std::array<char, kTimeTextCapacity> text;
  // strftime_l returns zero if the text does not fit, which makes an empty string.
  return {text.data(), strftime_l(text.data(), text.size(), native.c_str(), &time, locale_)};
}

}  // namespace jxhist
