#pragma once

#include <cstddef>

#include "jxhist/unknown.h"

namespace jxhist {

// The allocator of memory that passes between components. Alloc and Realloc return null when there
// is no memory, and a failed Realloc leaves the old block valid.
class IMalloc : public IUnknown {
 public:
  static constexpr IID kIid{0x00000002, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

  virtual void* Alloc(std::size_t size) = 0;
  virtual void* Realloc(void* block, std::size_t size) = 0;
  virtual void Free(void* block) = 0;

 protected:
  ~IMalloc() = default;
};

// The task allocator. It is never destroyed, so blocks may be freed while the process exits.
IMalloc& CoGetMalloc();

}  // namespace jxhist
