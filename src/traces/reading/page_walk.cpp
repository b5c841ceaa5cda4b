#include "traces/reading/page_walk.h"

#include "traces/channel/trace_pages.h"

namespace jxhist {

HRESULT PageWalk::NewQuery() {
  if (const HRESULT result = pages_.RefreshMetablocks(); Failed(result)) return result;
  if (end_ == 0) end_ = pages_.LatestTime();
  const std::optional<PagePlace> first = pages_.FirstPage(start_);
  if (end_ == 0 || !first) return ZELTO_E_NO_MORE_DATA;

  const HRESULT result = NQPage(*first);
  status_ = Failed(result) ? result : S_OK;
  return status_;
}

HRESULT PageWalk::NextQueryPage() {
  if (Failed(status_)) return status_;
  // If memory runs out, the walk must not seem to have come to its end.
  status_ = E_OUTOFMEMORY;
  status_ = Advance();
  return status_;
}

HRESULT PageWalk::Advance() {
  // An open page was the last of its MetaBlock. To go on to pages that have come since would miss
  // what was added to this one.
  const std::optional<PagePlace> next = page_.is_open() ? pages_.NextMetablock(place_, start_, end_)
                                                        : pages_.NextPage(place_, start_, end_);
  page_ = {};
  if (!next || cancel_) return ZELTO_E_NO_MORE_DATA;

  const PagePlace previous = place_;
  const HRESULT result = NQPage(*next);
  if (result == ZELTO_E_BAD_REPLY || result == E_ABORT) return ZELTO_E_NO_MORE_DATA;
  if (Failed(result)) return result;

  if (place_.IsPage(previous.metakey, previous.index + 1)) return S_OK;
  page_.SetFollowsGap();
  if (result == S_FALSE || place_.metakey == previous.metakey) page_.BeginWithBreak();
  return S_OK;
}

HRESULT PageWalk::NQPage(PagePlace place) {
  bool skipped = false;
  for (;;) {
    const HRESULT result = pages_.GetPage(place.metakey, place.index, &page_);
    if (!Failed(result)) break;
    if (StopsReading(result)) return result;
    if (cancel_) return E_ABORT;

    const std::optional<PagePlace> next = pages_.NextPage(place, start_, end_);
    if (!next) return ZELTO_E_BAD_REPLY;
    place = *next;
    skipped = true;
  }
  if (page_.empty()) {
    page_ = {};
    return ZELTO_E_NO_MORE_DATA;
  }
  place_ = place;
  return skipped ? S_FALSE : S_OK;
}

}  // namespace jxhist
