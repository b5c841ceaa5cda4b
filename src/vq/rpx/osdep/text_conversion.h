#pragma once

#include <string>
#include <string_view>

// Conversion between narrow text and UTF-16, on any thread. `encoding` is a name that ICU knows;
// the empty name selects its default converter. What is invalid in the source, or has no form in
// the target, becomes '?'.
//
// A null or unknown encoding throws InvalidLocale. Without a usable ICU a conversion throws
// LibraryNotLoaded or WinError, and the next one looks for ICU again.

namespace vq::rpx::osdep {

// Converts the whole text, with any NULs in it.
std::u16string AnsiToWide(std::string_view text, const char* encoding = "");
std::u16string AnsiToWide(const char* begin, const char* end, const char* encoding);
// Two pointers could be a range, or a text and its encoding. Pass a string_view to say which.
std::u16string AnsiToWide(const char*, const char*) = delete;
// Converts up to the first NUL, and at most `max_chars` bytes unless that is negative.
// A null text is empty.
std::u16string AnsiToWide(const char* text, int max_chars, const char* encoding = "");

// Converts the whole text, with any NULs in it. An empty text does not need ICU.
std::string WideToAnsi(std::u16string_view text, const char* encoding = "");
std::string WideToAnsi(const char16_t* begin, const char16_t* end, const char* encoding = "");
// Converts up to the first NUL. A null text is empty.
std::string WideToAnsi(const char16_t* text, const char* encoding = "");

}  // namespace vq::rpx::osdep
