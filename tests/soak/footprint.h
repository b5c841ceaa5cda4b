#pragma once

#include <cstddef>
#include <ostream>
#include <string_view>

namespace jxhist::soak {

// What this process holds.
struct Footprint {
  static Footprint Measure();

  std::size_t heap_bytes = 0;
  std::size_t threads = 0;
  std::size_t descriptors = 0;
};

std::ostream& operator<<(std::ostream& out, const Footprint& footprint);

// What one page of the cache takes from the heap, as the allocator counts it. A sanitizer rounds a
// page's content up further than the C library does.
std::size_t CachedPageBytes();

// Prints what the process holds. A breach unless that soon is no more than `baseline`.
void ExpectNoGrowth(std::string_view when, const Footprint& baseline);

}  // namespace jxhist::soak
