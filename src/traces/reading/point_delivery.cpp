#include "traces/reading/point_delivery.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "traces/channel/trace_pages.h"
#include "values/boundary.h"

namespace jxhist {
namespace {

TraceValueRecord RecordInForce(const QueryPage& page, std::uint64_t time) {
  TraceValueRecord record;
  Cracker(page.bytes(), time, time).next(&record);
  return record;
}

}  // namespace

PointDelivery::PointDelivery(MasterBase& master, TracePages& pages, ReadingUser& reader,
                             const ReadRequest& request,
                             std::shared_ptr<const std::atomic<bool>> cancel)
    : master_(master),
      pages_(pages),
      reader_(reader),
      cancel_(std::move(cancel)),
      id_(request.id),
      start_(request.start),
      end_(request.end) {}

void PointDelivery::Run() {
  Answer(NoThrow([this] { return DeliverRange(); }), nullptr);
}

HRESULT PointDelivery::DeliverRange() {
  PageWalk walk(pages_, start_, end_, *cancel_);
  if (const HRESULT result = walk.NewQuery(); Failed(result)) return result;
  end_ = walk.end();
  range_end_ = PieceRangeEnd(end_);

  HRESULT result = S_OK;
  while (Succeeded(result) && IsWanted()) {
    range_end_.EnterPage(walk.page().metakey());
    result = DeliverWithEarlierPieces(walk.page());
    if (Succeeded(result)) result = DeliverAwaitedPieces(walk.page());
    if (Succeeded(result) && IsWanted()) result = walk.NextQueryPage();
  }
  return result == ZELTO_E_NO_MORE_DATA ? S_OK : result;
}

HRESULT PointDelivery::DeliverWithEarlierPieces(const QueryPage& page) {
  std::deque<QueryPage> run{page};
  bool follows_gap = page.follows_gap();
  TraceValueRecord first = RecordInForce(page, start_);
  const std::uint64_t start = std::min(first.time, start_);
  while (first.IsLaterPiece() && first.time < start_ && run.front().index() > 0 && IsWanted()) {
    QueryPage earlier;
    const HRESULT result = pages_.GetPage(page.metakey(), run.front().index() - 1, &earlier);
    if (StopsReading(result)) return result;
    if (Succeeded(result)) first = RecordInForce(earlier, start);
    if (Failed(result) || first.time != start) {
      follows_gap = true;
      break;
    }
    run.push_front(std::move(earlier));
  }
  const std::uint64_t from = run.size() > 1 ? start : start_;
  for (const QueryPage& part : run) DeliverPage(part, from, std::exchange(follows_gap, false));
  return S_OK;
}

HRESULT PointDelivery::DeliverAwaitedPieces(QueryPage page) {
  while (range_end_.AwaitsPiece() && !page.is_open() && IsWanted()) {
    const HRESULT result = pages_.GetPage(page.metakey(), page.index() + 1, &page);
    if (StopsReading(result)) return result;
    if (Failed(result) || page.empty()) break;
    DeliverPage(page, start_, /*follows_gap=*/false);
  }
  return S_OK;
}

void PointDelivery::DeliverPage(const QueryPage& page, std::uint64_t start, bool follows_gap) {
  if (!IsWanted()) return;
  Answer(S_OK,
         MakeCom<PointEnum>(page, master_, start, end_, follows_gap, range_end_, cancel_).get());
  // The application may read its enumerators in any order, or not at all.
  range_end_.PassOver(page.bytes());
}

void PointDelivery::Answer(HRESULT result, IZeltoTracePointEnumerator* points) {
  if (!reader_.IsClosing()) IgnoreExceptions([&] { reader_.OnPoints(id_, result, points); });
}

}  // namespace jxhist
