#include "trace_reader.h"

namespace demo {
namespace {

using namespace jxhist;

// All the points of the query that `create` stores.
std::vector<Point> ReadQuery(const auto& create) {
  std::vector<Point> points;
  ComPtr<IZeltoTraceQuery> query;
  HRESULT result = create(query.Put());
  while (Succeeded(result)) {
    Point point;
    std::uint32_t quality = 0;
    std::uint16_t stepped = 0;
    result = query->Next(&point.value, &point.time, &quality, &stepped);
    if (Succeeded(result)) points.push_back(point);
  }
  if (result != ZELTO_E_NO_MORE_DATA) Check(result, "reading");
  return points;
}

}  // namespace

TraceReader::TraceReader(const Site& site, const std::string& name) {
  ComPtr<IZeltoTrace> trace;
  Check(NewZeltoTraceEx(0, Widen(name).c_str(), /*receiver=*/nullptr, trace.Put(), site.server(),
                        site.database()),
        "creating the reader of " + name);
  trace_ = trace.As<IZeltoTraceExRs>();
}

std::vector<Point> TraceReader::Raw() const {
  return ReadQuery(
      [&](IZeltoTraceQuery** query) { return trace_->CreateQuery(0, 0, kTimeoutMs, query); });
}

std::vector<Point> TraceReader::Resampled(const Grid& grid) const {
  const QueryOptions options{static_cast<double>(grid.step) / kSecond, Interpolation::kNatural};
  return ReadQuery([&](IZeltoTraceQuery** query) {
    return trace_->CreateQueryEx(&grid.first, &grid.last, kTimeoutMs, &options, query);
  });
}

std::vector<Point> TraceReader::Statistics(const Grid& grid) const {
  return ReadQuery([&](IZeltoTraceQuery** query) {
    return trace_->CreateQueryRs(&grid.first, &grid.last, &grid.step, kTimeoutMs, query);
  });
}

}  // namespace demo
