#include "vq/rpx/mem.h"

#include "platform/vqrpxmem.h"

namespace vq::rpx::mem {

void* OrThrow(void* block) {
  if (block == nullptr) throw BadAllocation();
  return block;
}

void* MallocNoThrow(std::size_t size) noexcept { return jxhist::vq_rpx_mem_malloc(size); }

void* Malloc(std::size_t size) { return OrThrow(MallocNoThrow(size)); }

void* ReallocNoThrow(void* block, std::size_t size) noexcept {
  return jxhist::vq_rpx_mem_realloc(block, size);
}

void* Realloc(void* block, std::size_t size) { return OrThrow(ReallocNoThrow(block, size)); }

void Free(void* block) noexcept { jxhist::vq_rpx_mem_free(block); }

}  // namespace vq::rpx::mem
