#include "traces/reading/page_walk.h"

#include "traces/channel/trace_pages.h"

namespace jxhist {

HRESULT PageWalk::NewQuery() {
  if (const HRESULT result = pages_.RefreshMetablocks(); Failed(result)) return result;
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
  if (result != E_OUTOFMEMORY) status_ = result;
  return result;
}

HRESULT PageWalk::Advance() {
  // An open page was the last of its MetaBlock. To go on to pages that have come since would miss
  // what was added to this one.
  std::optional<PagePlace> next = place_was_open_ ? pages_.NextMetablock(place_, start_, end_)
                                                  : pages_.NextPage(place_, start_, end_);
  page_ = {};
  if (cancel_) return ZELTO_E_NO_MORE_DATA;
  if (!next) return EndAfter(place_, ZELTO_E_NO_MORE_DATA);

  const HRESULT result = NQPage(*next);
  if (result == ZELTO_E_BAD_REPLY || result == E_ABORT) return ZELTO_E_NO_MORE_DATA;
  if (Failed(result)) return result;

  if (!next->IsPage(place_.metakey, place_.index + 1)) {
    page_.SetFollowsGap();
    if (result == S_FALSE || next->metakey == place_.metakey) page_.BeginWithBreak();
  }
  ArriveAt(*next);
  return S_OK;
}

void PageWalk::ArriveAt(const PagePlace& place) {
  place_ = place;
  place_was_open_ = page_.is_open();
  if (!page_.empty() && !place_was_open_) ahead_.Fill(place_, start_, end_);
}

HRESULT PageWalk::NQPage(PagePlace& place) {
  bool skipped = false;
  for (;;) {
    const HRESULT result = ahead_.GetPage(place, &page_);
    if (!Failed(result)) break;
    if (StopsReading(result)) return result;
    if (cancel_) return E_ABORT;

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
