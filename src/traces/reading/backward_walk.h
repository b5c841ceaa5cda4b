#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "jxhist/result.h"
#include "traces/channel/metablock_table.h"
#include "traces/reading/event_search_curve.h"

namespace jxhist {

class TracePages;

// Walks the pages from a time towards the past, by the metablock table as it stands. It holds no
// page between calls, and passes over those that the server cannot supply.
class BackwardWalk {
 public:
  BackwardWalk(TracePages& pages, std::uint64_t time);

  // Replaces `*points` with those of the next earlier page, oldest first, and no further than the
  // first one after the time. The first call reads on into later pages to get that far.
  // ZELTO_E_NO_MORE_DATA after the earliest page, ZELTO_E_DISCONNECTED if the connection is lost.
  HRESULT PreviousPage(std::vector<CurvePoint>* points);

  bool EndsAfterTime(const std::vector<CurvePoint>& points) const {
    return !points.empty() && points.back().time > time_;
  }

 private:
  HRESULT Append(const PagePlace& place, std::vector<CurvePoint>* points);

  TracePages& pages_;
  const std::uint64_t time_;
  std::optional<PagePlace> place_;
  bool started_ = false;
};

}  // namespace jxhist
