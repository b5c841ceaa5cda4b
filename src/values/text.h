#pragma once

#include <string>
#include <string_view>

namespace jxhist {

// A terminated text, where null stands for the empty one.
constexpr std::u16string_view View(const char16_t* text) {
  return text != nullptr ? text : std::u16string_view();
}

// What a reader of terminated texts would see of `text`.
template <typename Char>
constexpr std::basic_string_view<Char> UpToTerminator(std::basic_string_view<Char> text) {
  return text.substr(0, text.find(Char{}));
}

// Unicode's simple lower case, whatever the locale of the process or of the user.
char16_t ToLower(char16_t unit);

// Negative, zero or positive, by the lowered units.
int CompareNoCase(std::u16string_view a, std::u16string_view b);

inline bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// The order of a map whose keys ignore case.
struct LessNoCase {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const {
    return CompareNoCase(a, b) < 0;
  }
};

// Whether `unit` is the first of a pair that stands for one character.
bool IsHighSurrogate(char16_t unit);

// These two need no ICU. An unpaired surrogate travels as three bytes like any other unit, so
// different texts never give the same bytes and FromUtf8 always undoes ToUtf8. A malformed sequence
// reads as U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view bytes);

}  // namespace jxhist
