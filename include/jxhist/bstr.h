#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace jxhist {

/// A zero-terminated UTF-16 text that knows its length. Whoever is handed one frees it with
/// SysFreeString. Null stands for the empty text.
///
/// The pointer names the first unit, and a u32 length in bytes lies before it.
using BSTR = char16_t*;

/// A new BSTR of the `length` units at `text`, or null if there is no memory for it. A null `text`
/// gives that many zeros.
inline BSTR SysAllocStringLen(const char16_t* text, std::size_t length) {
  if (length >= std::numeric_limits<std::uint32_t>::max() / sizeof(char16_t)) return nullptr;
  const auto bytes = static_cast<std::uint32_t>(length * sizeof(char16_t));
  auto* header =
      static_cast<std::uint32_t*>(std::calloc(1, sizeof bytes + bytes + sizeof(char16_t)));
  if (header == nullptr) return nullptr;
  *header = bytes;
  if (text != nullptr) std::memcpy(header + 1, text, bytes);
  return reinterpret_cast<BSTR>(header + 1);
}

/// A new BSTR of a zero-terminated text; null for a null text or if there is no memory for it.
inline BSTR SysAllocString(const char16_t* text) {
  if (text == nullptr) return nullptr;
  return SysAllocStringLen(text, std::char_traits<char16_t>::length(text));
}

/// The number of units in `text`, which is a BSTR or null.
inline std::size_t SysStringLen(const char16_t* text) {
  if (text == nullptr) return 0;
  return reinterpret_cast<const std::uint32_t*>(text)[-1] / sizeof(char16_t);
}

/// Frees `text`, which may be null.
inline void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(reinterpret_cast<std::uint32_t*>(text) - 1);
}

/// The deleter of UniqueBstr.
struct BstrDeleter {
  void operator()(BSTR text) const { SysFreeString(text); }
};

/// Owns a BSTR.
using UniqueBstr = std::unique_ptr<char16_t, BstrDeleter>;

}  // namespace jxhist
