// The storage of narrow and wide texts.

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/ascii.h"
#include "values/jxdynam/guts_support.h"

namespace jxhist {
namespace {

// The first word of `text` in lower case, as far as it is printable ASCII.
template <typename Char>
std::string FirstWord(const std::basic_string<Char>& text) {
  std::string word;
  auto at = std::ranges::find_if(text, [](Char c) { return c != ' ' && c != '\t'; });
  for (; at != text.end() && *at > ' ' && *at <= '~'; ++at) {
    word += static_cast<char>(LowerAscii(static_cast<unsigned char>(*at)));
  }
  return word;
}

// The decimal number that `word` starts with, whatever the locale, or 0.
double LeadingNumber(std::string_view word) {
  if (word.starts_with('+')) word.remove_prefix(1);
  // Words such as "info" and "nano" are not to be taken for an infinity or a NaN.
  if (word.find_first_of("0123456789.") != (word.starts_with('-') ? 1U : 0U)) return 0;
  double number = 0;
  std::from_chars(word.data(), word.data() + word.size(), number);
  return number;
}

template <typename Char>
class TextStorage final : public GutsBase<TextStorage<Char>, TextGuts<Char>> {
 public:
  explicit TextStorage(const Char* text) : text_(text) {}

  bool ToBool() const override {
    const std::string word = FirstWord(text_);
    return word == "on" || word == "true" || LeadingNumber(word) != 0.0;
  }
  double ToDouble() const override { return LeadingNumber(FirstWord(text_)); }
  std::weak_ordering Order(const TextStorage& other) const { return text_ <=> other.text_; }

  const Char* Text() const override { return text_.c_str(); }
  std::uint32_t Length() const override { return static_cast<std::uint32_t>(text_.size()); }

 private:
  const std::basic_string<Char> text_;
};

}  // namespace

AnsiGuts* NewAnsiGuts(const char* text) { return new TextStorage<char>(text); }

UnicodeGuts* NewUnicodeGuts(const char16_t* text) { return new TextStorage<char16_t>(text); }

}  // namespace jxhist
