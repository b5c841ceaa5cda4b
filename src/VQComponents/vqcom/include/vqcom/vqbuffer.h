#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "jxhist/unknown.h"

namespace jxhist {

// A run of elements that passes between components. Lengths count elements.
template <typename T>
class IVQBuffer : public IUnknown {
 public:
  virtual const T* GetData() = 0;
  virtual std::int32_t GetLength() = 0;
  // Null if the elements cannot be changed.
  virtual T* GetWritableData() = 0;
  // May move the elements. No buffer of this library looks at `flag`.
  virtual HRESULT SetLength(std::int32_t length, bool flag) = 0;

 protected:
  ~IVQBuffer() = default;
};

// Narrow and wide strings answer to the same identifier.
inline constexpr IID kStringIid{
    0x55DF03E8, 0xAE32, 0x11D3, {0xAD, 0x4D, 0x00, 0x50, 0x04, 0x16, 0x95, 0x9D}};

class IVQStr : public IVQBuffer<char> {
 protected:
  ~IVQStr() = default;
};

class IVQWStr : public IVQBuffer<char16_t> {
 protected:
  ~IVQWStr() = default;
};

class IVQBlob : public IVQBuffer<std::uint8_t> {
 protected:
  ~IVQBlob() = default;
};

// The elements of `buffer`, until it is next changed.
template <typename T>
std::span<const T> BufferContents(IVQBuffer<T>& buffer) {
  const T* data = buffer.GetData();
  const std::int32_t length = buffer.GetLength();
  if (data == nullptr || length <= 0) return {};
  return {data, static_cast<std::size_t>(length)};
}

// Makes `buffer` hold a copy of `elements`, which lie outside it.
template <typename T, typename Elements>
HRESULT FillBuffer(IVQBuffer<T>& buffer, const Elements& elements) {
  if (!std::in_range<std::int32_t>(elements.size())) return E_OUTOFMEMORY;
  const HRESULT result = buffer.SetLength(static_cast<std::int32_t>(elements.size()), false);
  if (Failed(result) || elements.empty()) return result;
  T* data = buffer.GetWritableData();
  if (data == nullptr) return E_FAIL;
  std::ranges::copy(elements, data);
  return S_OK;
}

}  // namespace jxhist
