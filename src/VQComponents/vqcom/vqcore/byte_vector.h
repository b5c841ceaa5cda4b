#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "jxhist/result.h"

namespace jxhist {

// A block of bytes that grows to exactly the size asked for and reports failure by result code. A
// call that fails changes nothing. New bytes are not initialised.
class CVQByteVector {
 public:
  CVQByteVector() = default;
  CVQByteVector(const CVQByteVector&) = delete;
  CVQByteVector& operator=(const CVQByteVector&) = delete;
  ~CVQByteVector() { Free(); }

  std::int32_t size() const { return size_; }
  std::int32_t capacity() const { return capacity_; }
  std::span<std::uint8_t> bytes() const { return {block_, static_cast<std::size_t>(size_)}; }

  // Zero frees the block; any other smaller size keeps it.
  HRESULT Resize(std::int32_t size);
  // Makes room for `capacity` bytes. Less than the size cuts the bytes short.
  HRESULT Reserve(std::int32_t capacity);
  void Free();

  void swap(CVQByteVector& other) noexcept;

 private:
  std::int32_t size_ = 0;
  std::int32_t capacity_ = 0;
  std::uint8_t* block_ = nullptr;
};

}  // namespace jxhist
