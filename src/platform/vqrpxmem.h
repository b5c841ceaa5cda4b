#pragma once

#include <cstddef>

namespace jxhist {

// The heap of the support library. A null result always means that there is no memory, also for a
// size of zero, and a failed resize leaves the old block valid.
void* vq_rpx_mem_malloc(std::size_t size);
void* vq_rpx_mem_realloc(void* block, std::size_t size);
void vq_rpx_mem_free(void* block);

}  // namespace jxhist
