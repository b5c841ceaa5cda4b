/*
 * Computes statistics for each interval by feeding a summarizer from a raw query on the same
 * trace. The summarizer pulls its points through NextRaw, so Initialize must create the inner
 * query before it starts the summarizer.
 */
#include "traces/reading/zelto_trace_query_rs.h"

#include <utility>

#include "traces/reading/query_range.h"
#include "values/boundary.h"

namespace jxhist {

HRESULT ZeltoTraceQueryRs::Initialize(IZeltoTrace& trace, std::uint64_t start, std::uint64_t end,
                                      std::uint64_t interval, std::uint32_t timeout_ms) {
  // The interval is cast to a signed number below, so one of 2^63 or more is refused.
  if (interval == 0 || !std::in_range<std::int64_t>(interval)) return E_INVALIDARG;
  if (!IsQueryRange(start, end)) return E_INVALIDARG;

  // Reads from one interval early: a start of 1000 with an interval of 300 reads from 700. A start
  // of 200 stays as it is, since the unsigned subtraction would wrap.
  const std::uint64_t from = start >= interval ? start - interval : start;
  const HRESULT result = trace.CreateQuery(from, end, timeout_ms, inner_.Put());
  if (Failed(result)) return result;
  // PointSource is a private base, so the conversion has to be made here, inside the class, and
  // not within emplace.
  PointSource& source = *this;
  return summarizer_.emplace(source, end, static_cast<std::int64_t>(interval)).Start(start);
}

HRESULT ZeltoTraceQueryRs::Next(VarData* value, std::uint64_t* time, std::uint32_t* /*quality*/,
                                std::uint16_t* /*flag*/) {
  if (value == nullptr || time == nullptr) return E_INVALIDARG;
  if (!summarizer_) return E_UNEXPECTED;
  if (Succeeded(state_) || state_ == E_OUTOFMEMORY) {
    state_ = NoThrow([&] { return summarizer_->NextInterval(value, time); });
  }
  return state_;
}

HRESULT ZeltoTraceQueryRs::NextRaw(TracePoint* point) {
  std::uint16_t flag = 0;
  const HRESULT result = inner_->Next(&point->value, &point->time, &point->quality, &flag);
  point->stepped = flag != 0;
  return result;
}

}  // namespace jxhist
