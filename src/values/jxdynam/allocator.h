#pragma once

#include <cstddef>

namespace jxhist {

// The allocator of text that passes into or out of the storage services. It never returns null:
// when there is no memory it throws std::bad_alloc.
void* jxd_malloc(std::size_t size);

// Frees a block that came from jxd_malloc. Null is ignored.
void jxd_free(void* block) noexcept;

}  // namespace jxhist
