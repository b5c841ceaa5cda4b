#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/critical_section.h"
#include "server/store.h"

namespace keldrin {

// Names an open database or trace. It is never 0.
using Handle = std::uint32_t;

// Gives out handles in sequence, and goes on from there after a restart or a crash, so that a stale
// handle names nothing. Only once all 32 bits are used up does the sequence begin again.
class HandleSource {
 public:
  // Throws if another server has the file.
  explicit HandleSource(const std::filesystem::path& file);

  Handle Next();

 private:
  void ReserveBlock() REQUIRES(lock_);

  jxhist::CriticalSection lock_;
  Store store_ GUARDED_BY(lock_);
  std::uint64_t last_ GUARDED_BY(lock_) = 0;
  std::uint64_t reserved_ GUARDED_BY(lock_) = 0;
};

}  // namespace keldrin
