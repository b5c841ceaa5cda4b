#pragma once

#include <atomic>
#include <cstdint>

#include "jxhist/result.h"
#include "traces/cache/page_cache.h"

namespace jxhist {

class TracePages;

// One page of a walk. It keeps the page in the cache, and its bytes do not change while it is held.
class QueryPage {
 public:
  // For a Cracker. The last page of a trace ends with the server's newest value, if there is one.
  ByteSpan bytes() const;
  std::uint32_t metakey() const;
  std::uint32_t index() const;
  // Whether data may be missing before this page: it begins another MetaBlock, or the page before
  // it could not be had. False for the first page of a walk.
  bool follows_gap() const;
};

// Walks the pages that cover a time range, holding one at a time. The pages outlive the walk.
class PageWalk {
 public:
  // An `end` of 0 is the latest data. `cancel` is looked at before each further page.
  PageWalk(TracePages& pages, std::uint64_t start, std::uint64_t end,
           const std::atomic<bool>& cancel);

  // Brings the metablock table up to date and moves to the first page. ZELTO_E_NO_MORE_DATA if the
  // trace is empty.
  HRESULT NewQuery();
  // Moves on. ZELTO_E_NO_MORE_DATA at the end of the range or after a cancel, ZELTO_E_DISCONNECTED
  // if the connection is lost. A single page that the server cannot supply is skipped.
  HRESULT NextQueryPage();

  const QueryPage& page() const;
  std::uint64_t start() const;
  // The end of the range, which after NewQuery is never open.
  std::uint64_t end() const;
};

}  // namespace jxhist
