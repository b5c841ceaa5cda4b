#include "platform/vqrpxmem.h"

#include <algorithm>
#include <cstdlib>

namespace jxhist {

void* vq_rpx_mem_malloc(std::size_t size) { return vq_rpx_mem_realloc(nullptr, size); }

void* vq_rpx_mem_realloc(void* block, std::size_t size) {
  // For a size of zero the C library would free the block and return null.
  return std::realloc(block, std::max<std::size_t>(size, 1));
}

void vq_rpx_mem_free(void* block) { std::free(block); }

}  // namespace jxhist
