/*
 * Steps through the points of a time range, raw from the page reader or through a resampler on top
 * of it. Next remembers its last result in state_, which decides whether the source is asked
 * again.
 */
#include "traces/reading/zelto_trace_query.h"

#include <utility>

#include "traces/channel/page_master.h"
#include "values/boundary.h"

namespace jxhist {
namespace {

bool IsResampled(const QueryOptions* options) {
  return options != nullptr && options->mode != Interpolation::kRaw;
}

}  // namespace

ZeltoTraceQuery::ZeltoTraceQuery(ComPtr<PageMaster> master, std::uint64_t start, std::uint64_t end,
                                 const QueryOptions* options)
    : master_(std::move(master)), points_(master_->pages(), start, end, cancel_) {
  // The resampler draws from points_, so the two must not both be read by Next.
  if (IsResampled(options)) resampler_.emplace(points_, start, end, *options);
}

ZeltoTraceQuery::~ZeltoTraceQuery() = default;

HRESULT ZeltoTraceQuery::Next(VarData* value, std::uint64_t* time, std::uint32_t* quality,
                              std::uint16_t* flag) {
  if (value == nullptr || time == nullptr || quality == nullptr || flag == nullptr) {
    return E_INVALIDARG;
  }
  TracePoint point;
  if (Succeeded(state_) || state_ == E_OUTOFMEMORY) {
    state_ = NoThrow(
        [&] { return resampler_ ? resampler_->NextResampled(&point) : points_.NextRaw(&point); });
  }
  if (Failed(state_)) {
    // Only the value is reset on a failure; the time, quality and flag keep what the caller had in
    // them.
    value->Clear();
    return state_;
  }
  // The swap hands over the value without a copy, and what the caller held before is released with
  // `point`.
  value->Swap(point.value);
  *time = point.time;
  *quality = point.quality;
  *flag = point.stepped ? 1 : 0;
  return S_OK;
}

// Only sets an atomic flag, so another thread may call it while Next is running.
HRESULT ZeltoTraceQuery::Cancel() {
  cancel_ = true;
  return S_OK;
}

}  // namespace jxhist
