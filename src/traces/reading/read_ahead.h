#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "jxhist/result.h"
#include "traces/channel/metablock_table.h"
#include "traces/channel/query_page.h"
#include "traces/channel/trace_pages.h"

namespace jxhist {

// The pages that a forward walk will take next, asked for while it reads the one before them, so
// that the server's work and the network's latency overlap with the reading. It asks for what the
// walk would ask for, in the same order: the pages of its range that are not cached, up to the page
// being written, which is fetched only when it is wanted. A reply is cached when the walk takes its
// page, as a page fetched then would be.
//
// The window starts with one page and doubles with each page taken from it, so that a short walk,
// or one that stops early, asks for little that it does not read. A full window is topped up
// kTopUp pages at a time, so that the server gets its requests, and answers them, several at a
// time: each write and each wake-up on either side then serves that many pages. The pages still in
// the window, twice as many, keep the walk busy until the answers come. It belongs to its walk's
// thread.
class ReadAhead {
 public:
  static constexpr std::size_t kMaxWindow = 48;
  static constexpr std::size_t kTopUp = 16;

  ReadAhead(TracePages& pages, const std::atomic<bool>& cancel) : pages_(pages), cancel_(cancel) {}

  // Takes the page at `place`, from the window if it is next there. A walk that turns elsewhere
  // drops the window.
  HRESULT GetPage(const PagePlace& place, QueryPage* page);
  // Asks for the pages after `place`, the walk's latest, up to the window. Nothing after a cancel.
  void Fill(const PagePlace& place, std::uint64_t start, std::uint64_t end);

 private:
  struct Ahead {
    PagePlace place;
    // None if the page was cached when its turn came.
    std::optional<TracePages::PageRequest> request;
  };

  void Extend(const PagePlace& place, std::uint64_t start, std::uint64_t end);

  TracePages& pages_;
  const std::atomic<bool>& cancel_;
  std::deque<Ahead> window_;
  std::size_t width_ = 1;
};

}  // namespace jxhist
