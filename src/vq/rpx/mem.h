#pragma once

#include <cstddef>
#include <new>

namespace vq::rpx::mem {

class BadAllocation : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "bad allocation"; }
};

// Returns what an allocator gave, or throws BadAllocation if that is null.
void* OrThrow(void* block);

// When there is no memory the NoThrow forms return null and the others throw BadAllocation. A block
// that could not be resized stays valid.
void* MallocNoThrow(std::size_t size) noexcept;
void* Malloc(std::size_t size);
void* ReallocNoThrow(void* block, std::size_t size) noexcept;
void* Realloc(void* block, std::size_t size);
void Free(void* block) noexcept;

// Gives a standard container its memory from Malloc.
template <typename T>
struct Allocator {
  using value_type = T;

  Allocator() = default;
  template <typename U>
  Allocator(const Allocator<U>&) noexcept {}

  T* allocate(std::size_t count) { return static_cast<T*>(Malloc(count * sizeof(T))); }
  void deallocate(T* block, std::size_t) noexcept { Free(block); }

  bool operator==(const Allocator&) const = default;
};

}  // namespace vq::rpx::mem
