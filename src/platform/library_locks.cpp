#include "platform/library_locks.h"

namespace jxhist {

std::uint32_t LockedIncrement(std::uint32_t* counter) {
  const ScopedLock lock(LibraryLock);
  return ++*counter;
}

std::uint32_t LockedDecrement(std::uint32_t* counter) {
  const ScopedLock lock(LibraryLock);
  return --*counter;
}

std::uint32_t NewObjectId() {
  static std::uint32_t last_id = 0;
  const std::uint32_t id = LockedIncrement(&last_id);
  return id != 0 ? id : LockedIncrement(&last_id);
}

}  // namespace jxhist
