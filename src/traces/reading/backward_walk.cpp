/*
 * Gathers the points of one page per call, going back from a time. place_ names the page to give
 * next and is moved one page earlier before the fetch, so a failed page is not asked for again.
 */
#include "traces/reading/backward_walk.h"

#include <utility>

#include "traces/channel/trace_pages.h"
#include "traces/page/cracker.h"
#include "traces/reading/page_walk.h"

namespace jxhist {

BackwardWalk::BackwardWalk(TracePages& pages, std::uint64_t time)
    : pages_(pages), time_(time), place_(pages.LastPage(time)) {}

HRESULT BackwardWalk::PreviousPage(std::vector<CurvePoint>* points) {
  points->clear();
  if (!place_) return ZELTO_E_NO_MORE_DATA;

  const bool read_on = !std::exchange(started_, true);
  std::optional<PagePlace> place = std::exchange(place_, pages_.PreviousPage(*place_, time_));
  while (place) {
    if (const HRESULT result = Append(*place, points); Failed(result)) return result;
    if (!read_on || EndsAfterTime(*points)) break;
    place = pages_.NextPage(*place, time_, time_ + 1);
  }
  return S_OK;
}

HRESULT BackwardWalk::Append(const PagePlace& place, std::vector<CurvePoint>* points) {
  QueryPage page;
  const HRESULT result = pages_.GetPage(place.metakey, place.index, &page);
  // Not a failure to PreviousPage, which carries on without points from this page.
  if (Failed(result)) return StopsReading(result) ? result : S_FALSE;

  Cracker cracker(page.bytes(), 0, time_);
  // With a time of 50 and records at 40, 50, 60 and 70, the points end with 60.
  for (TraceValueRecord record; !EndsAfterTime(*points) && cracker.next(&record);) {
    points->push_back(CurvePoint::From(record));
  }
  return S_OK;
}

}  // namespace jxhist
