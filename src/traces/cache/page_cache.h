#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "platform/critical_section.h"
#include "traces/cache/page.h"

namespace jxhist {

class LockedPage;

// The pages that have been read, from any trace on any server. A page stays while a LockedPage
// holds it, and after that until its slot is wanted for another.
//
// The cache sizes itself: a soft limit rises while pages are swapped out often and falls while they
// are not. Any thread may use the cache, which outlives every LockedPage.
class PageCache {
 public:
  static constexpr std::size_t kInitialLimit = 16;
  static constexpr std::size_t kHardLimit = 3000;

  // Holds nothing if the page is not cached.
  LockedPage getAndLock(const PageKey& key);
  // Whether the page is cached with a content that the server has closed. Unlike getAndLock it
  // counts no lookup and leaves the page's place in line, so asking changes nothing.
  bool HoldsClosed(const PageKey& key);

  // Caches `content`, which is not null. If the key is cached already, gives that page with the
  // content it has. Holds nothing if there is neither room nor a page that nobody holds.
  LockedPage insertAndLock(const PageKey& key, std::shared_ptr<const PageContent> content);

  // Discards the page, if it is cached. One that is held can still be found, and goes when its last
  // holder lets go.
  void dropPage(const PageKey& key);

 private:
  friend class LockedPage;

  // A page's place in the line to leave: longest unused first, and of equals the greater key.
  struct Rank {
    bool operator<(const Rank& other) const {
      return last_use != other.last_use ? last_use < other.last_use : key > other.key;
    }

    std::chrono::milliseconds last_use;
    PageKey key;
  };

  // All but the page is guarded by the cache's lock.
  struct Slot {
    Slot(const PageKey& key, std::shared_ptr<const PageContent> content)
        : page(key, std::move(content)) {}

    Page page;
    std::int32_t lock_count = 0;
    bool dropped = false;
    // When the page was last handed out, not when it was given back.
    std::chrono::milliseconds last_use{};
    // The page's node of idle_ waits here while the page is held, so that unlock cannot fail.
    std::set<Rank>::node_type parked_rank;
  };

  // How often something happens in a second, smoothed over about ten seconds.
  struct Rate {
    void Update(double elapsed_seconds);

    std::uint64_t count = 0;  // Since the last update.
    double per_second = 0;
  };

  void lock(Slot& slot);
  void unlock(Slot& slot);

  // Each of these three says whether there is now room for one more page.
  bool MakeRoom() REQUIRES(lock_);
  bool createNewPage(bool force) REQUIRES(lock_);
  bool swapOutLRUSlot(bool force) REQUIRES(lock_);

  // Adds an idle page. Null if there is no memory for it.
  Slot* AddPage(const PageKey& key, std::shared_ptr<const PageContent>&& content) REQUIRES(lock_);
  // Removes a page that nobody holds, and keeps its slot for the next.
  void deallocate(const Slot& slot) REQUIRES(lock_);
  // Removes the idle page that is first in line, if it has been unused for at least `min_age`.
  bool RemoveOldest(std::chrono::milliseconds min_age) REQUIRES(lock_);

  void stats() REQUIRES(lock_);
  void increasePoolSize() REQUIRES(lock_);
  void decreasePoolSize() REQUIRES(lock_);

  CriticalSection lock_;
  std::map<PageKey, Slot> pageSet_ GUARDED_BY(lock_);
  // The pages that nobody holds.
  std::set<Rank> idle_ GUARDED_BY(lock_);
  // Slots that dropped pages have left. They are filled whatever the soft limit is.
  std::size_t free_slots_ GUARDED_BY(lock_) = 0;
  // The soft limit.
  std::size_t maxNPages_ GUARDED_BY(lock_) = kInitialLimit;

  Rate lookups_ GUARDED_BY(lock_);  // Hits and insertions.
  Rate faults_ GUARDED_BY(lock_);   // Insertions that met the soft limit.
  Rate swaps_ GUARDED_BY(lock_);
  std::uint32_t stats_tick_ GUARDED_BY(lock_) = 0;
  std::uint32_t grow_tick_ GUARDED_BY(lock_) = 0;
  std::uint32_t shrink_tick_ GUARDED_BY(lock_) = 0;
};

// Keeps a page in the cache, or holds nothing. A copy is one more holder.
class LockedPage {
 public:
  LockedPage() = default;
  LockedPage(const LockedPage& other) : cache_(other.cache_), slot_(other.slot_) {
    if (slot_ != nullptr) cache_->lock(*slot_);
  }
  LockedPage(LockedPage&& other) noexcept
      : cache_(other.cache_), slot_(std::exchange(other.slot_, nullptr)) {}
  LockedPage& operator=(LockedPage other) noexcept {
    std::swap(cache_, other.cache_);
    std::swap(slot_, other.slot_);
    return *this;
  }
  ~LockedPage() { Reset(); }

  explicit operator bool() const { return slot_ != nullptr; }
  Page& operator*() const { return slot_->page; }
  Page* operator->() const { return &slot_->page; }

  void Reset() noexcept {
    if (slot_ != nullptr) cache_->unlock(*std::exchange(slot_, nullptr));
  }

 private:
  friend class PageCache;

  LockedPage(PageCache& cache, PageCache::Slot& slot) : cache_(&cache), slot_(&slot) {
    cache.lock(slot);
  }

  PageCache* cache_ = nullptr;
  PageCache::Slot* slot_ = nullptr;
};

}  // namespace jxhist
