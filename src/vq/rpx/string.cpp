#include "vq/rpx/string.h"

#include "vq/rpx/osdep/text_conversion.h"

namespace vq::rpx {

String::String(const WString& text) : text_(osdep::WideToAnsi(text.c_str())) {}

WString::WString(const char* text) {
  // The empty text needs no converter, so it is available even where ICU is not.
  if (text != nullptr && *text != '\0') text_ = osdep::AnsiToWide(text);
}

WString& WString::operator+=(const WString& other) {
  text_ += other.text_;
  return *this;
}

WString& WString::append(const char16_t* text) {
  if (text != nullptr) text_ += text;
  return *this;
}

WString& WString::append(std::size_t count, char16_t unit) {
  text_.append(count, unit);
  return *this;
}

WString operator+(WString left, const WString& right) {
  left += right;
  return left;
}

}  // namespace vq::rpx
