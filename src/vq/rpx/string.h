#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "vq/rpx/mem.h"

// The support library's text values. A null pointer reads as the empty text. Whatever needs memory
// throws std::bad_alloc if there is none, and leaves the string as it was. Converting between the
// two stops at the first NUL and passes on the exceptions of osdep/text_conversion.h.

namespace vq::rpx {

template <typename Char>
using StringStorage = std::basic_string<Char, std::char_traits<Char>, mem::Allocator<Char>>;

class WString;

// Narrow text in the default encoding.
class String {
 public:
  String() = default;
  String(const char* text) : text_(text != nullptr ? text : "") {}
  explicit String(std::string_view text) : text_(text) {}
  explicit String(const WString& text);

  bool empty() const { return text_.empty(); }
  std::size_t size() const { return text_.size(); }
  const char* c_str() const { return text_.c_str(); }
  std::string_view view() const { return text_; }

  void swap(String& other) noexcept { text_.swap(other.text_); }

 private:
  StringStorage<char> text_;
};

// UTF-16 text.
class WString {
 public:
  static constexpr std::size_t npos = std::u16string_view::npos;

  WString() = default;
  WString(const char16_t* text) : text_(text != nullptr ? text : u"") {}
  explicit WString(std::u16string_view text) : text_(text) {}
  explicit WString(const char* text);

  bool empty() const { return text_.empty(); }
  std::size_t size() const { return text_.size(); }
  const char16_t* c_str() const { return text_.c_str(); }
  std::u16string_view view() const { return text_; }

  char16_t& operator[](std::size_t index) { return text_[index]; }
  const char16_t& operator[](std::size_t index) const { return text_[index]; }

  std::size_t find(char16_t unit, std::size_t from = 0) const { return text_.find(unit, from); }
  // `from` does not exceed the length.
  WString substr(std::size_t from, std::size_t count = npos) const {
    return WString(view().substr(from, count));
  }

  // The appended text may be this string, or a piece of it.
  WString& operator+=(const WString& other);
  WString& append(const char16_t* text);
  WString& append(std::size_t count, char16_t unit);

 private:
  StringStorage<char16_t> text_;
};

WString operator+(WString left, const WString& right);

}  // namespace vq::rpx
