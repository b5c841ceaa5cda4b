/*
 * Keeps pages by key and swaps out the least recently used when room runs short. pageSet_ owns the
 * slots, and idle_ orders the unlocked ones by last use, so a locked page cannot be swapped out.
 * Lookups, faults and swaps feed smoothed rates, by which the soft limit maxNPages_ grows and
 * shrinks. lock_ guards this state, and helpers such as MakeRoom expect it to be held.
 */
#include "traces/cache/page_cache.h"

#include <algorithm>
#include <new>

#include "platform/clock.h"

namespace jxhist {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

constexpr double kSmoothingSeconds = 10.0;

// The cache would sooner pass its soft limit than swap out a page younger than this.
constexpr milliseconds kMinSwapAge = 10s;

constexpr milliseconds kGrowInterval = 2s;
constexpr std::size_t kGrowStep = 4;
constexpr double kGrowAboveSwapsPerSecond = 0.3;
constexpr double kGrowAboveFaultsPerLookup = 0.004;

constexpr milliseconds kShrinkInterval = 5s;
constexpr double kShrinkBelowSwapsPerSecond = 0.02;
// RemoveOldest accepts an age equal to its limit, so the extra millisecond asks for more than 120
// seconds.
constexpr milliseconds kMinShrinkAge = 120s + 1ms;

// Unlike the tick count this does not wrap, so pages can be sorted by it.
milliseconds Now() {
  using Counts = std::chrono::duration<std::uint64_t, std::ratio<1, kPerformanceFrequency>>;
  return std::chrono::duration_cast<milliseconds>(Counts(QueryPerformanceCounter()));
}

// Whether more than `interval` has passed since `last_tick`, which then moves up to now.
bool IsDue(std::uint32_t& last_tick, milliseconds interval) {
  const std::uint32_t now = GetTickCount();
  // Unsigned subtraction keeps the difference right when the tick count wraps.
  if (milliseconds(now - last_tick) <= interval) return false;
  last_tick = now;
  return true;
}

}  // namespace

LockedPage PageCache::getAndLock(const PageKey& key) {
  const ScopedLock guard(lock_);
  const auto found = pageSet_.find(key);
  if (found == pageSet_.end()) return {};
  // Only hits count here. insertAndLock counts for itself, so a miss followed by an insert counts
  // once.
  ++lookups_.count;
  // Locking comes first: it looks for the page in idle_ by its old time.
  LockedPage page(*this, found->second);
  found->second.last_use = Now();
  return page;
}

bool PageCache::HoldsClosed(const PageKey& key) {
  const ScopedLock guard(lock_);
  const auto found = pageSet_.find(key);
  return found != pageSet_.end() && found->second.page.content()->closed;
}

LockedPage PageCache::insertAndLock(const PageKey& key,
                                    std::shared_ptr<const PageContent> content) {
  const ScopedLock guard(lock_);
  ++lookups_.count;
  // If the key is already there, its page wins and the new content is discarded.
  if (const auto found = pageSet_.find(key); found != pageSet_.end()) return {*this, found->second};

  Slot* const slot = MakeRoom() ? AddPage(key, std::move(content)) : nullptr;
  if (slot == nullptr) return {};
  LockedPage page(*this, *slot);
  if (lookups_.per_second > 0 && IsDue(shrink_tick_, kShrinkInterval)) decreasePoolSize();
  return page;
}

void PageCache::dropPage(const PageKey& key) {
  const ScopedLock guard(lock_);
  const auto found = pageSet_.find(key);
  if (found == pageSet_.end()) return;
  Slot& slot = found->second;
  slot.dropped = true;
  // A locked page is only marked, and its last unlock removes it.
  if (slot.lock_count == 0) deallocate(slot);
}

void PageCache::lock(Slot& slot) {
  const ScopedLock guard(lock_);
  // The first lock moves the set's node into the slot, and the last unlock puts the same node
  // back, so unlocking needs no memory.
  if (slot.lock_count++ == 0) slot.parked_rank = idle_.extract({slot.last_use, slot.page.key()});
}

void PageCache::unlock(Slot& slot) {
  const ScopedLock guard(lock_);
  if (--slot.lock_count > 0) return;
  if (slot.dropped) {
    deallocate(slot);
  } else {
    slot.parked_rank.value().last_use = slot.last_use;
    idle_.insert(std::move(slot.parked_rank));
  }
}

bool PageCache::MakeRoom() {
  if (free_slots_ > 0) {
    --free_slots_;
    return true;
  }
  if (createNewPage(/*force=*/false)) return true;
  ++faults_.count;
  stats();
  // An idle page past kMinSwapAge goes first, then the cache grows up to the hard limit, then the
  // oldest idle page goes whatever its age. This fails only at the hard limit with no page idle.
  return swapOutLRUSlot(/*force=*/false) || createNewPage(/*force=*/true) ||
         swapOutLRUSlot(/*force=*/true);
}

bool PageCache::createNewPage(bool force) {
  if (pageSet_.size() >= (force ? kHardLimit : maxNPages_)) return false;
  maxNPages_ = std::max(maxNPages_, pageSet_.size());
  return true;
}

bool PageCache::swapOutLRUSlot(bool force) {
  if (!RemoveOldest(force ? 0ms : kMinSwapAge)) return false;
  ++swaps_.count;
  return true;
}

PageCache::Slot* PageCache::AddPage(const PageKey& key,
                                    std::shared_ptr<const PageContent>&& content) {
  try {
    Slot& slot = pageSet_.try_emplace(key, key, std::move(content)).first->second;
    slot.last_use = Now();
    idle_.insert({slot.last_use, key});
    return &slot;
  } catch (const std::bad_alloc&) {
    // If idle_ ran out of memory, the page is already in pageSet_, where without a rank it could
    // never be swapped out.
    pageSet_.erase(key);
    return nullptr;
  }
}

void PageCache::deallocate(const Slot& slot) {
  // A copy, because erasing the slot destroys its key. When unlock calls, the rank is parked in
  // the slot and idle_ has nothing to erase.
  const Rank rank{slot.last_use, slot.page.key()};
  idle_.erase(rank);
  pageSet_.erase(rank.key);
  ++free_slots_;
}

bool PageCache::RemoveOldest(milliseconds min_age) {
  const auto oldest = idle_.begin();
  if (oldest == idle_.end() || Now() - oldest->last_use < min_age) return false;
  // The key lies in the idle_ node, so that node goes last.
  pageSet_.erase(oldest->key);
  idle_.erase(oldest);
  return true;
}

void PageCache::Rate::Update(double elapsed_seconds) {
  // The old rate weighs as much as ten seconds of counting. From 0.2 per second, 10 events in 10
  // seconds give (10 + 2) / 20 = 0.6.
  per_second = (static_cast<double>(std::exchange(count, 0)) + kSmoothingSeconds * per_second) /
               (kSmoothingSeconds + elapsed_seconds);
}

void PageCache::stats() {
  const std::uint32_t now = GetTickCount();
  const std::chrono::duration<double> elapsed = milliseconds(now - stats_tick_);
  stats_tick_ = now;
  lookups_.Update(elapsed.count());
  faults_.Update(elapsed.count());
  swaps_.Update(elapsed.count());
  if (IsDue(grow_tick_, kGrowInterval)) increasePoolSize();
}

void PageCache::increasePoolSize() {
  const double fpl = lookups_.per_second > 0 ? faults_.per_second / lookups_.per_second : 0;
  // With 100 lookups, 0.5 faults and 0.4 swaps a second, fpl is 0.005 and the limit rises by
  // kGrowStep.
  if (swaps_.per_second > kGrowAboveSwapsPerSecond && fpl > kGrowAboveFaultsPerLookup) {
    maxNPages_ = std::min(maxNPages_ + kGrowStep, kHardLimit);
  }
}

void PageCache::decreasePoolSize() {
  if (swaps_.per_second >= kShrinkBelowSwapsPerSecond || pageSet_.size() <= kInitialLimit) return;
  // The limit falls only if there is something to give up: a free slot, or else a page idle for
  // long enough.
  if (free_slots_ > 0) {
    --free_slots_;
  } else if (!RemoveOldest(kMinShrinkAge)) {
    return;
  }
  --maxNPages_;
}

}  // namespace jxhist
