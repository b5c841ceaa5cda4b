#include "soak/footprint.h"

#include <malloc.h>

#include <filesystem>
#include <iostream>
#include <iterator>

#include "harness/wait.h"
#include "soak/report.h"

// Null unless a sanitizer has taken the allocator's place.
extern "C" [[gnu::weak, gnu::visibility("default")]] std::size_t
__sanitizer_get_current_allocated_bytes();

namespace jxhist::soak {
namespace {

constexpr std::size_t kKibibyte = 1024;
// For the allocator's caches, and for what is set up once in the life of a process.
constexpr std::size_t kHeapAllowance = 512 * kKibibyte;

std::size_t HeapBytes() {
  if (__sanitizer_get_current_allocated_bytes != nullptr) {
    return __sanitizer_get_current_allocated_bytes();
  }
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;
}

std::size_t EntriesIn(const std::filesystem::path& folder) {
  return std::distance(std::filesystem::directory_iterator(folder), {});
}

}  // namespace

Footprint Footprint::Measure() {
  return {HeapBytes(), EntriesIn("/proc/self/task"), EntriesIn("/proc/self/fd")};
}

std::ostream& operator<<(std::ostream& out, const Footprint& footprint) {
  return out << footprint.heap_bytes / kKibibyte << " KiB of heap, " << footprint.threads
             << " threads, " << footprint.descriptors << " descriptors";
}

void ExpectNoGrowth(std::string_view when, const Footprint& baseline) {
  Footprint now;
  const bool settled = test::WaitUntil([&] {
    now = Footprint::Measure();
    return now.heap_bytes <= baseline.heap_bytes + kHeapAllowance &&
           now.threads <= baseline.threads && now.descriptors <= baseline.descriptors;
  });
  std::cout << when << ": " << now << '\n' << std::flush;
  if (!settled) Breach(when, " the process holds more than ", baseline);
}

}  // namespace jxhist::soak
