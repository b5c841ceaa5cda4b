#include "platform/date_picture.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/user_locale.h"

namespace jxhist {
namespace {

struct Field {
  char letter;
  std::array<std::string_view, 4> conversions;  // For runs of one to four letters.
};

constexpr Field kFields[] = {
    {'d', {"%#d", "%d", "%a", "%A"}},
    {'M', {"%#m", "%m", "%b", "%B"}},
    {'y', {"%#y", "%y", "", "%Y"}},
    {'h', {"%#I", "%I"}},
    {'H', {"%#H", "%H"}},
    {'m', {"%#M", "%M"}},
    {'s', {"%#S", "%S"}},
    {'t', {"%p", "%p"}},
    {'g', {}},
};

}  // namespace

std::string LocalePictureToFormat(std::string_view picture) {
  std::string format;
  bool quoted = false;
  while (!picture.empty()) {
    const char next = picture.front();
    const auto* field = std::ranges::find(kFields, next, &Field::letter);
    std::size_t run = 1;
    if (next == kPictureQuote) {
      quoted = !quoted;
    } else if (quoted || field == std::end(kFields)) {
      format += next;
    } else {
      run = std::min(picture.find_first_not_of(next), picture.size());
      if (run <= field->conversions.size()) format += field->conversions[run - 1];
    }
    picture.remove_prefix(run);
  }
  return format;
}

std::string FormatByPicture(const SystemTime& time, std::string_view picture) {
  // A per cent sign is an ordinary character in a picture, but not in a format.
  std::string escaped;
  for (const char c : picture) escaped.append(c == '%' ? 2 : 1, c);
  return UserLocale::Get().Format(LocalePictureToFormat(escaped), SystemTimeToTm(time));
}

}  // namespace jxhist
