#include "VQComponents/vqcom/vqcore/byte_vector.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace jxhist {

HRESULT CVQByteVector::Resize(std::int32_t size) {
  if (size < 0) return E_INVALIDARG;
  if (size == 0) {
    Free();
  } else if (size > capacity_) {
    void* grown = std::realloc(block_, size);
    if (grown == nullptr) return E_OUTOFMEMORY;
    block_ = static_cast<std::uint8_t*>(grown);
    capacity_ = size;
  }
  size_ = size;
  return S_OK;
}

HRESULT CVQByteVector::Reserve(std::int32_t capacity) {
  const std::int32_t size = size_;
  const HRESULT result = Resize(capacity);
  size_ = std::min(size_, size);
  return result;
}

void CVQByteVector::Free() {
  std::free(std::exchange(block_, nullptr));
  size_ = 0;
  capacity_ = 0;
}

void CVQByteVector::swap(CVQByteVector& other) noexcept {
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
  std::swap(block_, other.block_);
}

}  // namespace jxhist
