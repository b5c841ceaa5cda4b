#include "traces/reading/point_delivery.h"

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

PointDelivery::PointDelivery(MasterBase& master, TracePages& pages, TraceReader& reader,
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
  const TraceValueRecord first = RecordInForce(walk.page(), start_);
  if (!first.IsLaterPiece() || first.time >= start_) return DeliverWalk(walk);

  // A last piece on its own would pass for a whole value, so the range begins with the first.
  start_ = first.time;
  PageWalk longer(pages_, start_, end_, *cancel_);
  HRESULT result = longer.NewQuery();
  if (Succeeded(result) && RecordInForce(longer.page(), start_).time < start_) {
    result = longer.NextQueryPage();
  }
  return Succeeded(result) ? DeliverWalk(longer) : result;
}

HRESULT PointDelivery::DeliverWalk(PageWalk& walk) {
  HRESULT result = S_OK;
  while (Succeeded(result) && IsWanted()) {
    DeliverPage(walk.page());
    result = DeliverAwaitedPieces(walk.page());
    if (Succeeded(result) && IsWanted()) result = walk.NextQueryPage();
  }
  return Failed(result) && result != ZELTO_E_NO_MORE_DATA ? result : S_OK;
}

HRESULT PointDelivery::DeliverAwaitedPieces(QueryPage page) {
  while (range_end_.AwaitsPiece() && !page.is_open() && IsWanted()) {
    const HRESULT result = pages_.GetPage(page.metakey(), page.index() + 1, &page);
    if (result == ZELTO_E_DISCONNECTED || result == E_OUTOFMEMORY) return result;
    if (Failed(result) || page.empty()) break;
    DeliverPage(page);
  }
  return S_OK;
}

void PointDelivery::DeliverPage(const QueryPage& page) {
  Answer(S_OK, MakeCom<PointEnum>(page, master_, start_, end_, range_end_, cancel_).get());
  // The application may read its enumerators in any order, or not at all.
  range_end_.PassOver(page.bytes());
}

void PointDelivery::Answer(HRESULT result, IZeltoTracePointEnumerator* points) {
  if (!reader_.IsClosing()) IgnoreExceptions([&] { reader_.OnPoints(id_, result, points); });
}

}  // namespace jxhist
