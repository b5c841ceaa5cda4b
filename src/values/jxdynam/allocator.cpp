/*
 * Forwards to global operator new and delete, so a zero-byte request still returns a block to
 * free.
 */
#include "values/jxdynam/allocator.h"

#include <new>

namespace jxhist {

void* jxd_malloc(std::size_t size) { return ::operator new(size); }

void jxd_free(void* block) noexcept { ::operator delete(block); }

}  // namespace jxhist
