#pragma once

#include <cstdint>
#include <optional>

#include "jxhist/com_ptr.h"
#include "jxhist/implements.h"
#include "jxhist/trace.h"
#include "traces/reading/point_source.h"
#include "traces/reading/summarizer.h"

namespace jxhist {

// A query of statistics for each interval, over a raw query of its own. Create it with MakeCom, and
// hand it out if Initialize succeeds.
class ZeltoTraceQueryRs final : public Implements<IZeltoTraceQuery>, private PointSource {
 public:
  // Takes the arguments of IZeltoTraceExRs::CreateQueryRs, and checks their values.
  HRESULT Initialize(IZeltoTrace& trace, std::uint64_t start, std::uint64_t end,
                     std::uint64_t interval, std::uint32_t timeout_ms);

  HRESULT Next(VarData* value, std::uint64_t* time, std::uint32_t* quality,
               std::uint16_t* flag) override;
  HRESULT Cancel() override { return inner_->Cancel(); }

 private:
  HRESULT NextRaw(TracePoint* point) override;

  ComPtr<IZeltoTraceQuery> inner_;
  std::optional<Summarizer> summarizer_;
  // A failure stays, unless it is for want of memory, so that asking again cannot make it look like
  // the end of the data.
  HRESULT state_ = S_OK;
};

}  // namespace jxhist
