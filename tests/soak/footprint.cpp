#include "soak/footprint.h"

#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>

#include "harness/wait.h"
#include "soak/report.h"
#include "traces/cache/page.h"

// Null unless a sanitizer has taken the allocator's place.
extern "C" [[gnu::weak, gnu::visibility("default")]] std::size_t
__sanitizer_get_current_allocated_bytes();

namespace jxhist::soak {
namespace {

constexpr std::size_t kKibibyte = 1024;
// For the allocator's caches, and for what is set up once in the life of a process.
constexpr std::size_t kHeapAllowance = 512 * kKibibyte;
// A cached page's records of it, besides its content: its places in the cache's indexes, its lock.
constexpr std::size_t kPageRecordBytes = 300;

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

std::size_t CachedPageBytes() {
  const std::size_t before = HeapBytes();
  const auto content = std::make_shared<const PageContent>();
  const std::size_t after = HeapBytes();
  return std::max(after > before ? after - before : 0, sizeof *content) + kPageRecordBytes;
}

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
