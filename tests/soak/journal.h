#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/critical_section.h"
#include "soak/report.h"

namespace jxhist::soak {

inline constexpr std::uint64_t kFirstTime = 133'000'000'000'000'000;

// All that was offered under one name, to one logger after another and at rising times. A derived
// class judges what is read back. Any thread may call it.
//
// An `Item` has a `time`, says with IsStored whether it is to be read back, and can be printed.
template <typename Item>
class Journal {
 public:
  explicit Journal(std::u16string name) : name_(std::move(name)) {}

  const char16_t* name() const { return name_.c_str(); }
  std::string label() const { return std::filesystem::path(name_).string(); }

  // Comes before the call, because a reader may see the item before that returns.
  void Offer(Item item) {
    const ScopedLock lock(lock_);
    entries_.push_back({std::move(item), abandoned_.size() - 1});
  }

  // `for_want_of_connection` if the logger had lost its server.
  void RefuseLast(bool for_want_of_connection = false) {
    const ScopedLock lock(lock_);
    entries_.back().refused = true;
    entries_.back().for_want_of_connection = for_want_of_connection;
  }

  void EndLogger(bool abandoned) {
    const ScopedLock lock(lock_);
    abandoned_.back() = abandoned;
    abandoned_.push_back(false);
  }

  // The time of the offer that many before the last, or 0.
  std::uint64_t TimeBack(std::size_t offers) const {
    const ScopedLock lock(lock_);
    return offers < entries_.size() ? entries_[entries_.size() - 1 - offers].item.time : 0;
  }

 protected:
  struct Entry {
    bool IsDue() const { return !refused && item.IsStored(); }

    Item item;
    std::size_t logger = 0;
    bool refused = false;
    bool for_want_of_connection = false;
    bool was_read = false;
  };
  using Position = typename std::deque<Entry>::iterator;

  // The offer at exactly this time, or the end.
  Position At(std::uint64_t time) REQUIRES(lock_) {
    const auto entry = std::ranges::lower_bound(entries_, time, {},
                                                [](const Entry& one) { return one.item.time; });
    return entry != entries_.end() && entry->item.time == time ? entry : entries_.end();
  }

  // Of the due items that a reader did not get: those that may be missing and those that may not.
  struct Missing {
    Missing& operator+=(const Missing& other) {
      excused += other.excused;
      lost += other.lost;
      return *this;
    }

    std::size_t excused = 0;
    std::size_t lost = 0;
  };

  // A reader got nothing from `first` up to `found`. Only the last items of an abandoned logger may
  // be missing, and none that a reader has seen. The first that may not be is a breach.
  Missing ExpectExcused(Position first, Position found) REQUIRES(lock_) {
    Missing missing;
    for (; first != found; ++first) {
      if (!first->IsDue()) continue;
      const bool is_tail = found == entries_.end() || found->logger != first->logger;
      if (abandoned_[first->logger] && is_tail && !first->was_read) {
        ++missing.excused;
      } else if (missing.lost++ == 0) {
        Breach(label(), " lacks ", first->item, " of logger ", first->logger,
               first->was_read ? ", which was read before" : "");
      }
    }
    return missing;
  }

  mutable CriticalSection lock_;
  std::deque<Entry> entries_ GUARDED_BY(lock_);

 private:
  const std::u16string name_;
  // For each logger, the current one included.
  std::vector<bool> abandoned_ GUARDED_BY(lock_) = {false};
};

}  // namespace jxhist::soak
