#include "vq/rpx/osdep/text_conversion.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "vq/rpx/exception/exception.h"
#include "vq/rpx/mem.h"
#include "vq/rpx/osdep/icu_callbacks.h"
#include "vq/rpx/osdep/icu_functions.h"

namespace vq::rpx::osdep {
namespace {

enum class Direction { kToWide, kToNarrow };

using Converter = std::unique_ptr<UConverter, decltype(IcuFunctions::close)>;

// Built at the first call; if that throws, the next call tries again. The table is never destroyed,
// because threads and the host's destructors may still convert text while the process exits.
template <Direction>
const IcuFunctions& Icu() {
  static const auto* const table = new IcuFunctions;
  return *table;
}

Converter OpenConverter(const IcuFunctions& icu, const char* encoding) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(icu.open(*encoding != '\0' ? encoding : nullptr, &status), icu.close);
  if (U_FAILURE(status)) exception::ThrowInvalidLocale();
  return converter;
}

// Hands `context` over to the converter.
template <typename Setter, typename Callback>
void InstallCallback(const Converter& converter, Setter set, Callback callback,
                     CallbackContext<Callback>* context) {
  if (context == nullptr) throw mem::BadAllocation();
  UErrorCode status = U_ZERO_ERROR;
  set(converter.get(), callback, context, &context->previous_callback, &context->previous_context,
      &status);
}

std::int32_t IcuLength(std::size_t length) {
  if (!std::in_range<std::int32_t>(length)) throw mem::BadAllocation();
  return static_cast<std::int32_t>(length);
}

// If the output does not fit `estimate` units, ICU tells its length and a second pass gets it all.
template <typename Output, typename Function, typename Input>
Output Convert(const Converter& converter, Function convert, Input input, std::size_t estimate) {
  const auto* source = input.data();
  const std::int32_t length = IcuLength(input.size());
  Output output(estimate, {});
  const auto fill = [&] {
    UErrorCode status = U_ZERO_ERROR;
    output.resize(static_cast<std::size_t>(convert(
        converter.get(), output.data(), IcuLength(output.size()), source, length, &status)));
  };
  fill();
  if (output.size() > estimate) fill();
  return output;
}

}  // namespace

std::u16string AnsiToWide(std::string_view text, const char* encoding) {
  if (encoding == nullptr) exception::ThrowInvalidLocale();
  const IcuFunctions& icu = Icu<Direction::kToWide>();
  const Converter converter = OpenConverter(icu, encoding);
  InstallCallback(converter, icu.set_to_u_callback, &CallBackToU, CallBackToUOpenContext(&icu));
  const auto min_char_size = static_cast<std::uint8_t>(icu.get_min_char_size(converter.get()));
  return Convert<std::u16string>(converter, icu.to_uchars, text, text.size() / min_char_size);
}

std::u16string AnsiToWide(const char* begin, const char* end, const char* encoding) {
  return AnsiToWide(std::string_view(begin, end), encoding);
}

std::u16string AnsiToWide(const char* text, int max_chars, const char* encoding) {
  if (text == nullptr) text = "";
  const std::size_t length =
      max_chars < 0 ? std::strlen(text) : strnlen(text, static_cast<std::size_t>(max_chars));
  return AnsiToWide(std::string_view(text, length), encoding);
}

std::string WideToAnsi(std::u16string_view text, const char* encoding) {
  if (encoding == nullptr) exception::ThrowInvalidLocale();
  if (text.empty()) return {};
  const IcuFunctions& icu = Icu<Direction::kToNarrow>();
  const Converter converter = OpenConverter(icu, encoding);
  InstallCallback(converter, icu.set_from_u_callback, &CallBackFromU,
                  CallBackFromUOpenContext(&icu));
  // Most text takes one byte a unit.
  return Convert<std::string>(converter, icu.from_uchars, text, text.size());
}

std::string WideToAnsi(const char16_t* begin, const char16_t* end, const char* encoding) {
  return WideToAnsi(begin != nullptr ? std::u16string_view(begin, end) : u"", encoding);
}

std::string WideToAnsi(const char16_t* text, const char* encoding) {
  return WideToAnsi(std::u16string_view(text != nullptr ? text : u""), encoding);
}

}  // namespace vq::rpx::osdep
