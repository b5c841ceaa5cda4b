#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

#include "jxhist/api.h"

namespace jxhist {

/// Gives an AString memory that the library can free, whichever side made the string.
struct JXHIST_API AStringAllocator {
  using value_type = char;
  template <typename>
  struct rebind {
    using other = AStringAllocator;
  };

  /// Throws std::bad_alloc if there is no memory.
  static char* allocate(std::size_t count);
  static void deallocate(char* block, std::size_t count) noexcept;

  friend bool operator==(AStringAllocator, AStringAllocator) = default;
};

/// Anything that has narrow characters to show.
class JXHIST_API AString_Base {
 public:
  /// The characters, followed by a zero. Never null, and valid until the string changes.
  virtual const char* c_str() const = 0;

 protected:
  ~AString_Base() = default;
};

/// A narrow (UTF-8) string with value semantics: copies share nothing. To search it or take it
/// apart, use view().
///
/// A position beyond the end throws std::out_of_range, and a length beyond max_size()
/// std::length_error. Either leaves the string as it was.
class JXHIST_API AString final : public AString_Base {
 public:
  /// As a position, "nowhere"; as a count, "all the rest".
  static constexpr std::size_t npos = std::string_view::npos;
  /// The greatest length, in bytes.
  static constexpr std::size_t max_size() { return 0xFFFFFFFD; }

  AString() = default;
  /// Null counts as the empty text.
  AString(const char* text) : AString(std::string_view(text != nullptr ? text : "")) {}
  AString(const std::string& text) : AString(std::string_view(text)) {}
  explicit AString(std::string_view text) { assign(text.data(), text.size()); }

  /// The text and its length in bytes. A pointer or a view is valid until the string changes.
  const char* c_str() const override { return text_.c_str(); }
  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  std::string_view view() const { return text_; }
  operator std::string_view() const { return text_; }

  /// Becomes at most `count` characters of `other`, from `position` on. `other` may be this string.
  AString& assign(const AString& other, std::size_t position, std::size_t count);
  /// Becomes the first `count` characters of `text`.
  AString& assign(const char* text, std::size_t count);
  /// Appends `text`, which may lie in this string.
  AString& operator+=(std::string_view text);

  /// A copy of at most `count` characters, from `position` on.
  AString substr(std::size_t position, std::size_t count = npos) const;

  /// The last position, at or before `position`, of the first `count` characters of `text`, or
  /// npos. The case of ASCII letters is ignored.
  std::size_t rfindNoCase(const char* text, std::size_t position, std::size_t count) const;

  /// Strings compare byte by byte, so case counts.
  friend bool operator==(const AString& a, const AString& b) { return a.view() == b.view(); }
  friend std::strong_ordering operator<=>(const AString& a, const AString& b) {
    return a.view() <=> b.view();
  }

 private:
  std::basic_string<char, std::char_traits<char>, AStringAllocator> text_;
};

/// The two texts joined. Null counts as the empty text.
JXHIST_API AString operator+(const AString& left, const char* right);
JXHIST_API AString operator+(const char* left, const AString& right);

/// Negative, zero or positive as `a` comes before, equals or comes after `b`, with ASCII letters
/// taken as lower case.
JXHIST_API int compareNoCase(const AString& a, const AString& b);

}  // namespace jxhist
