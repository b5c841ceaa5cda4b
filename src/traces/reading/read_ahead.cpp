#include "traces/reading/read_ahead.h"

#include <algorithm>
#include <utility>

#include "values/boundary.h"

namespace jxhist {
namespace {

// Keeps the requests of one top-up together, so that they reach the server in one packet.
class Gathering {
 public:
  explicit Gathering(TracePages& pages) : pages_(pages) { pages_.Gather(true); }
  ~Gathering() { pages_.Gather(false); }

  Gathering(const Gathering&) = delete;
  Gathering& operator=(const Gathering&) = delete;

 private:
  TracePages& pages_;
};

}  // namespace

HRESULT ReadAhead::GetPage(const PagePlace& place, QueryPage* page) {
  if (window_.empty() || !window_.front().place.IsPage(place.metakey, place.index)) {
    window_.clear();
    return pages_.GetPage(place.metakey, place.index, page);
  }
  Ahead ahead = std::move(window_.front());
  window_.pop_front();
  width_ = std::min(2 * width_, kMaxWindow);
  TracePages::PageRequest* const request = ahead.request ? &*ahead.request : nullptr;
  return pages_.GetPage(place.metakey, place.index, page, request);
}

void ReadAhead::Fill(const PagePlace& place, std::uint64_t start, std::uint64_t end) {
  // Without memory for a request ahead, the walk asks for that page when it wants it.
  IgnoreExceptions([&] { Extend(place, start, end); });
}

void ReadAhead::Extend(const PagePlace& place, std::uint64_t start, std::uint64_t end) {
  // A full window is topped up only once a few of its pages have been taken, so that their
  // requests leave together and their replies come back together.
  if (width_ == kMaxWindow && window_.size() > kMaxWindow - kTopUp) return;
  const std::optional<PagePlace> current = pages_.CurrentPage();
  PagePlace last = window_.empty() ? place : window_.back().place;
  const Gathering together(pages_);
  while (window_.size() < width_ && !cancel_) {
    // After the page being written the walk goes on as the table stands when it has read it.
    if (current && current->IsPage(last.metakey, last.index)) return;
    const std::optional<PagePlace> next = pages_.NextPage(last, start, end);
    if (!next) return;
    window_.push_back({*next, pages_.RequestPage(*next)});
    last = *next;
  }
}

}  // namespace jxhist
