#include "faults/shortage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <new>

namespace jxhist::test {
namespace {

constexpr int kLongShortage = 4;

// Relaxed throughout, so that allocating does not order threads and hide their races.
constexpr auto kRelaxed = std::memory_order_relaxed;

std::atomic<bool> strikes_others = false;
// Counts down with each allocation. Those that take it from `failing` to zero fail.
std::atomic<int> countdown = 0;
std::atomic<int> failing = 0;
std::atomic<bool> struck = false;

thread_local bool is_owner = false;
thread_local int spared = 0;

bool MustFail() {
  if (spared > 0 || is_owner == strikes_others.load(kRelaxed)) return false;
  int left = countdown.load(kRelaxed);
  while (left > 0 && !countdown.compare_exchange_weak(left, left - 1, kRelaxed)) {
  }
  if (left == 0 || left > failing.load(kRelaxed)) return false;
  struck.store(true, kRelaxed);
  return true;
}

}  // namespace

Shortage::Shortage(Victim victim, Plan plan) {
  is_owner = true;
  strikes_others = victim == Victim::kOtherThreads;
  struck = false;
  failing = plan.length;
  countdown = plan.allowed + plan.length;
}

Shortage::~Shortage() {
  countdown = 0;
  is_owner = false;
}

bool Shortage::HasStruck() { return struck; }

Spared::Spared() { ++spared; }

Spared::~Spared() { --spared; }

void SweepAllocations(const std::function<void(Shortage::Plan)>& trial) {
  for (const int length : {1, kLongShortage}) {
    for (int allowed = 0; !testing::Test::HasFailure(); allowed += length) {
      SCOPED_TRACE(testing::Message() << length << " allocations fail after " << allowed);
      trial({allowed, length});
      if (!Shortage::HasStruck()) break;
    }
  }
}

}  // namespace jxhist::test

// The linker's --wrap sends this program's allocations here, the library's included. A
// replaced operator new would clash with a sanitizer's.
// NOLINTBEGIN(bugprone-reserved-identifier, readability-identifier-naming)
extern "C" {

void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);
void* __real__Znwm(std::size_t size);
void* __real__Znam(std::size_t size);
void* __real__ZnwmRKSt9nothrow_t(std::size_t size, const std::nothrow_t& tag);

void* __wrap_malloc(std::size_t size) {
  return jxhist::test::MustFail() ? nullptr : __real_malloc(size);
}

void* __wrap_calloc(std::size_t count, std::size_t size) {
  return jxhist::test::MustFail() ? nullptr : __real_calloc(count, size);
}

void* __wrap_realloc(void* block, std::size_t size) {
  return jxhist::test::MustFail() ? nullptr : __real_realloc(block, size);
}

// operator new(std::size_t)
void* __wrap__Znwm(std::size_t size) {
  if (jxhist::test::MustFail()) throw std::bad_alloc();
  return __real__Znwm(size);
}

// operator new[](std::size_t)
void* __wrap__Znam(std::size_t size) {
  if (jxhist::test::MustFail()) throw std::bad_alloc();
  return __real__Znam(size);
}

// operator new(std::size_t, const std::nothrow_t&)
void* __wrap__ZnwmRKSt9nothrow_t(std::size_t size, const std::nothrow_t& tag) {
  return jxhist::test::MustFail() ? nullptr : __real__ZnwmRKSt9nothrow_t(size, tag);
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier, readability-identifier-naming)
