/*
 * Steps through the pages of a time range, leaving out those that cannot be fetched and marking
 * the gaps. NewQuery has to come first, as it settles the end of the range and the first place.
 * NQPage fetches into page_ before ArriveAt runs, because ArriveAt takes the open state from that
 * page.
 */
#include "traces/reading/page_walk.h"

#include "traces/channel/trace_pages.h"

namespace jxhist {

HRESULT PageWalk::NewQuery() {
  if (const HRESULT result = pages_.RefreshMetablocks(); Failed(result)) return result;
  // Fixed here once, so data that arrives during the walk does not extend the range.
  if (end_ == 0) end_ = pages_.LatestTime();
  std::optional<PagePlace> first = pages_.FirstPage(start_);
  if (end_ == 0 || !first) return ZELTO_E_NO_MORE_DATA;

  const HRESULT result = NQPage(*first);
  status_ = Failed(result) ? result : S_OK;
  ArriveAt(*first);
  return status_;
}

HRESULT PageWalk::NextQueryPage() {
  if (Failed(status_)) return status_;
  const HRESULT result = Advance();
  // Without this exception the stored failure would block the repeated call; place_ has not moved,
  // so the same step is tried again.
  if (result != E_OUTOFMEMORY) status_ = result;
  return result;
}

HRESULT PageWalk::Advance() {
  std::optional<PagePlace> next = StepFromPlace();
  page_ = {};
  if (cancel_) return ZELTO_E_NO_MORE_DATA;
  // A walk that needed no further page has nothing to lose, whatever the table has let go of since.
  if (!next) return needs_more_ ? EndAfter(place_, ZELTO_E_NO_MORE_DATA) : ZELTO_E_NO_MORE_DATA;

  const HRESULT result = NQPage(*next);
  // No later page could be had, or the walk was cancelled: once under way, both are an ordinary
  // end.
  if (result == ZELTO_E_BAD_REPLY || result == E_ABORT) return ZELTO_E_NO_MORE_DATA;
  if (Failed(result)) return result;

  if (!next->IsPage(place_.metakey, place_.index + 1)) {
    page_.SetFollowsGap();
    // After index 3, index 5 of the same MetaBlock begins with a break. A page of another
    // MetaBlock does so only if a page was left out on the way.
    if (result == S_FALSE || next->metakey == place_.metakey) page_.BeginWithBreak();
  }
  ArriveAt(*next);
  return S_OK;
}

std::optional<PagePlace> PageWalk::StepFromPlace() const {
  return pages_.PageAfter(place_, start_, end_, place_was_open_);
}

void PageWalk::ArriveAt(const PagePlace& place) {
  place_ = place;
  place_was_open_ = page_.is_open();
  needs_more_ = pages_.NeedsPageAfter(place_, start_, end_, place_was_open_);
  if (!page_.empty() && !place_was_open_) ahead_.Fill(place_, start_, end_);
}

HRESULT PageWalk::NQPage(PagePlace& place) {
  bool skipped = false;
  for (;;) {
    const HRESULT result = ahead_.GetPage(place, &page_);
    if (!Failed(result)) break;
    if (StopsReading(result)) return result;
    if (cancel_) return E_ABORT;

    // The place moves on even if the next fetch fails too, so each round tries a later page.
    const std::optional<PagePlace> next = pages_.NextPage(place, start_, end_);
    if (!next) return EndAfter(place, ZELTO_E_BAD_REPLY);
    place = *next;
    skipped = true;
  }
  if (page_.empty()) {
    page_ = {};
    return ZELTO_E_NO_MORE_DATA;
  }
  return skipped ? S_FALSE : S_OK;
}

HRESULT PageWalk::EndAfter(const PagePlace& place, HRESULT end) const {
  return pages_.HasPage(place) ? end : ZELTO_E_READ_FAILED;
}

}  // namespace jxhist
