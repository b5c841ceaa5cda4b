#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "connection/library_ref.h"
#include "jxhist/com_ptr.h"
#include "jxhist/implements.h"
#include "jxhist/trace_query.h"
#include "traces/reading/raw_points.h"
#include "traces/reading/resampler.h"

namespace jxhist {

class PageMaster;

// A raw or resampled query. Create it with MakeCom, and hand it out if Initialize succeeds.
class ZeltoTraceQuery final : public Implements<IZeltoTraceQuery> {
 public:
  // An `end` of 0 is the latest data, and null `options` ask for the raw points.
  ZeltoTraceQuery(ComPtr<PageMaster> master, std::uint64_t start, std::uint64_t end,
                  const QueryOptions* options);

  // Fetches the first page. ZELTO_E_NO_MORE_DATA if the trace is empty.
  HRESULT Initialize() { return points_.Open(); }

  HRESULT Next(VarData* value, std::uint64_t* time, std::uint32_t* quality,
               std::uint16_t* flag) override;
  HRESULT Cancel() override;

 private:
  ~ZeltoTraceQuery() override;

  LibraryRef library_;
  const ComPtr<PageMaster> master_;
  std::atomic<bool> cancel_ = false;
  RawPoints points_;
  std::optional<Resampler> resampler_;
  // A failure stays, unless it is for want of memory, so that asking again cannot make it look like
  // the end of the data.
  HRESULT state_ = S_OK;
};

}  // namespace jxhist
