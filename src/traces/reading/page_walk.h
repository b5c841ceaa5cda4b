#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "jxhist/result.h"
#include "traces/channel/metablock_table.h"
#include "traces/channel/query_page.h"
#include "traces/reading/read_ahead.h"

namespace jxhist {

class TracePages;

// Whether a read has to give up. ZELTO_E_READ_FAILED says that the trace has lost its pages, as one
// that is deleted or renamed does, so the rest of any range is gone too. Any other failure to fetch
// a page concerns that page alone.
constexpr bool StopsReading(HRESULT result) {
  return result == ZELTO_E_DISCONNECTED || result == E_OUTOFMEMORY || result == ZELTO_E_READ_FAILED;
}

// Walks the pages that cover a time range, holding one at a time, and asks for the next ones while
// the caller reads. The pages outlive the walk.
class PageWalk {
 public:
  // An `end` of 0 is the latest data. `cancel` is looked at before each further page.
  PageWalk(TracePages& pages, std::uint64_t start, std::uint64_t end,
           const std::atomic<bool>& cancel)
      : pages_(pages), cancel_(cancel), start_(start), end_(end), ahead_(pages, cancel) {}

  // Brings the metablock table up to date and moves to the first page. ZELTO_E_NO_MORE_DATA if the
  // trace is empty, ZELTO_E_BAD_REPLY if the server can supply no page of the range.
  HRESULT NewQuery();
  // Moves on. ZELTO_E_NO_MORE_DATA at the end of the range or after a cancel, ZELTO_E_DISCONNECTED
  // if the connection is lost, ZELTO_E_READ_FAILED if the trace has lost the pages that were to
  // come. A single page that the server cannot supply is skipped. After a failure the walk has no
  // page to offer, and gives that failure from then on. Only for want of memory it stays where it
  // was, and can be asked again.
  HRESULT NextQueryPage();

  const QueryPage& page() const { return page_; }
  std::uint64_t start() const { return start_; }
  // The end of the range, which after NewQuery is 0 only if the trace is empty.
  std::uint64_t end() const { return end_; }

 private:
  HRESULT Advance();
  // The page that the walk goes on to from `place_`, as the table now lists them. An open page was
  // the last of its MetaBlock: to go on to pages that have come since would miss what was added to
  // it, so the walk goes on to the next MetaBlock.
  std::optional<PagePlace> StepFromPlace() const;
  // Takes the page at `place`, or else the first after it that the server supplies, and moves
  // `place` there. S_FALSE if that left one out, ZELTO_E_BAD_REPLY if there is none, E_ABORT after
  // a cancel, ZELTO_E_READ_FAILED if the trace has lost its pages.
  HRESULT NQPage(PagePlace& place);
  // What a walk that finds no page after `place` ends with: `end`, unless the table no longer
  // lists `place` either. The table lets go of pages that the server no longer has, and the walk
  // goes on from the next one that it lists; but where none is left, the trace has lost its pages,
  // as one that is deleted or renamed does, and ZELTO_E_READ_FAILED says that the rest of the
  // range is gone.
  HRESULT EndAfter(const PagePlace& place, HRESULT end) const;
  // Moves the walk to `place`, whose page it holds, and notes whether the range needs a page after
  // it: one that the range ends within, or the last that it needs, leaves the walk nothing to lose.
  void ArriveAt(const PagePlace& place);

  TracePages& pages_;
  const std::atomic<bool>& cancel_;
  const std::uint64_t start_;
  std::uint64_t end_;
  PagePlace place_;
  bool place_was_open_ = false;
  // Whether the range needed a page after `place_` when the walk came there.
  bool needs_more_ = false;
  QueryPage page_;
  HRESULT status_ = ZELTO_E_NO_MORE_DATA;
  ReadAhead ahead_;
};

}  // namespace jxhist
