#include "traces/reading/trace_summary.h"

#include <atomic>
#include <limits>
#include <optional>

#include "traces/channel/trace_pages.h"
#include "traces/page/cracker.h"
#include "traces/reading/page_walk.h"

namespace jxhist {

HRESULT CountPoints(TracePages& pages, std::uint64_t start, std::uint64_t end,
                    std::uint32_t* count) {
  *count = 0;
  const std::atomic<bool> never_cancelled = false;
  PageWalk walk(pages, start, end, never_cancelled);
  HRESULT result = walk.NewQuery();
  if (result == ZELTO_E_NO_MORE_DATA && walk.end() == 0) return S_OK;
  if (Failed(result)) return result;

  for (; !Failed(result); result = walk.NextQueryPage()) {
    *count += Cracker(walk.page().bytes(), start, walk.end()).countPoints();
  }
  return result == ZELTO_E_NO_MORE_DATA ? S_OK : result;
}

HRESULT GetLastValue(TracePages& pages, std::uint32_t* flag, std::uint32_t* tag) {
  *flag = 0;
  *tag = 0;
  if (const HRESULT result = pages.RefreshMetablocks(); Failed(result)) return result;
  const std::optional<PagePlace> current = pages.CurrentPage();
  if (!current) return S_OK;

  QueryPage page;
  const HRESULT result = pages.GetPage(current->metakey, current->index, &page);
  if (Failed(result)) return StopsReading(result) ? result : E_FAIL;
  const Cracker cracker(page.bytes(), 0, std::numeric_limits<std::int64_t>::max());
  return cracker.readLastValue(flag, tag) ? S_OK : E_FAIL;
}

}  // namespace jxhist
