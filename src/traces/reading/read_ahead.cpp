#include "traces/reading/read_ahead.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "values/boundary.h"

namespace jxhist {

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
  std::vector<PagePlace> places;
  while (window_.size() + places.size() < width_ && !cancel_) {
    // After the page being written the walk goes on as the table stands when it has read it.
    if (current && current->IsPage(last.metakey, last.index)) break;
    const std::optional<PagePlace> next = pages_.NextPage(last, start, end);
    if (!next) break;
    places.push_back(*next);
    last = *next;
  }
  // The requests leave together, in one call to the socket, so that the server gets them, and
  // answers them, in one go.
  std::vector<std::optional<TracePages::PageRequest>> requests = pages_.RequestPages(places);
  for (std::size_t i = 0; i < places.size(); ++i) {
    window_.push_back({places[i], std::move(requests[i])});
  }
}

}  // namespace jxhist
