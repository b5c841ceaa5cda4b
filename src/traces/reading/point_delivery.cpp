#include "traces/reading/point_delivery.h"

#include <utility>

#include "traces/channel/trace_pages.h"
#include "values/boundary.h"

namespace jxhist {
namespace {

// Two copies of one page may hold different bytes, if a walk made one its own, so pieces are kept
// with the copy that holds them.
bool IsSamePage(const QueryPage& a, const QueryPage& b) {
  return a.bytes().data() == b.bytes().data();
}

}  // namespace

PointDelivery::PointDelivery(MasterBase& master, TracePages& pages, ReadingUser& reader,
                             const ReadRequest& request,
                             std::shared_ptr<const std::atomic<bool>> cancel)
    : master_(master),
      pages_(pages),
      reader_(reader),
      cancel_(std::move(cancel)),
      joiner_(pages_, *cancel_),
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
  QueryPage last_page;
  for (bool enters_range = true; Succeeded(result) && IsWanted(); enters_range = false) {
    last_page = walk.page();
    result = DeliverWalkPage(last_page, enters_range);
    if (Succeeded(result)) result = DeliverAwaitedPieces(last_page);
    if (Succeeded(result) && IsWanted()) result = walk.NextQueryPage();
  }
  if (result != ZELTO_E_NO_MORE_DATA) return result;
  // No page is left to complete the last value.
  CutOpenValue(last_page);
  return S_OK;
}

HRESULT PointDelivery::DeliverWalkPage(const QueryPage& page, bool enters_range) {
  const std::optional<TraceValueRecord> open_piece = range_end_.open_piece();
  const bool enters_metablock = range_end_.EnterPage(page.metakey());
  PagePoints points{.leading_break = page.follows_gap()};
  // The walk enters a MetaBlock at the start, and a page after a gap at its first record.
  std::vector<PlacedPiece> earlier;
  std::optional<TraceValueRecord> lost;
  if (enters_range || page.follows_gap()) {
    const HRESULT result = FindEarlierPieces(page, &earlier, &lost);
    if (Failed(result)) return result;
  }
  points.value_lost = lost.has_value();
  // The value that the page before left open does not go on in another MetaBlock, nor after a gap
  // unless its pieces come again after the break that the gap brings.
  if (open_piece && (enters_metablock || (page.follows_gap() && earlier.empty()))) {
    GiveBreak(page, *open_piece);
    // That break stands for the value already, so the pieces of it that this page brings are only
    // left out.
    if (!enters_metablock && lost && PieceTrail::GoesOn(*open_piece, *lost)) {
      points.value_lost = false;
      range_end_.LoseValue();
    }
  }

  points.value_goes_on = !earlier.empty();
  for (auto group = earlier.begin(); group != earlier.end();) {
    const QueryPage& holder = group->page;
    std::vector<TraceValueRecord> pieces;
    for (; group != earlier.end() && IsSamePage(group->page, holder); ++group) {
      pieces.push_back(group->record);
    }
    if (IsSamePage(holder, page)) {
      points.earlier = std::move(pieces);
    } else {
      Give(holder, {.earlier = std::move(pieces),
                    .leading_break = std::exchange(points.leading_break, false)});
    }
  }
  DeliverPage(page, std::move(points));
  return S_OK;
}

HRESULT PointDelivery::FindEarlierPieces(const QueryPage& page, std::vector<PlacedPiece>* pieces,
                                         std::optional<TraceValueRecord>* lost) const {
  const std::optional<TraceValueRecord> first = ValueGoingOn(page);
  if (!first) return S_OK;
  const bool is_mark = first->kind == TraceValueKind::kMark;
  const HRESULT result = is_mark ? joiner_.HeldPieces(page, *first, pieces)
                                 : joiner_.EarlierPieces(page, *first, pieces);
  if (result != S_FALSE) return result;
  pieces->clear();
  // A query makes a break of such a piece, and passes over such a mark.
  if (!is_mark) *lost = first;
  return S_OK;
}

std::optional<TraceValueRecord> PointDelivery::ValueGoingOn(const QueryPage& page) const {
  Cracker cracker(page.bytes(), start_, end_);
  PieceRangeEnd range_end = range_end_;
  for (TraceValueRecord record; cracker.next(&record);) {
    const bool admitted = range_end.Admit(record);
    if (record.kind == TraceValueKind::kBreak) continue;
    if (admitted && (record.IsLaterPiece() || record.kind == TraceValueKind::kMark)) return record;
    break;
  }
  return std::nullopt;
}

HRESULT PointDelivery::DeliverAwaitedPieces(QueryPage page) {
  if (!range_end_.AwaitsPiece()) return S_OK;
  while (range_end_.AwaitsPiece() && !page.is_open() && IsWanted()) {
    QueryPage next;
    const HRESULT result = pages_.GetPage(page.metakey(), page.index() + 1, &next);
    if (StopsReading(result)) return result;
    if (Failed(result) || next.empty()) break;
    page = std::move(next);
    DeliverPage(page, {});
  }
  // The MetaBlock has no further piece of the value, or none that the server supplies.
  CutOpenValue(page);
  return S_OK;
}

void PointDelivery::CutOpenValue(const QueryPage& page) {
  if (const std::optional<TraceValueRecord> open_piece = range_end_.open_piece()) {
    GiveBreak(page, *open_piece);
  }
}

void PointDelivery::GiveBreak(const QueryPage& page, TraceValueRecord piece) {
  range_end_.CloseValue();
  piece.kind = TraceValueKind::kBreak;
  Give(page, {.earlier = {piece}});
}

void PointDelivery::DeliverPage(const QueryPage& page, PagePoints points) {
  points.records = Cracker(page.bytes(), start_, end_);
  Give(page, points);
  // The application may read its enumerators in any order, or not at all.
  range_end_.PassOver(page.bytes(), std::move(points));
}

void PointDelivery::Give(const QueryPage& page, PagePoints points) {
  if (!IsWanted()) return;
  Answer(S_OK, MakeCom<PointEnum>(page, master_, std::move(points), range_end_, cancel_).get());
}

void PointDelivery::Answer(HRESULT result, IZeltoTracePointEnumerator* points) {
  if (!reader_.IsClosing()) IgnoreExceptions([&] { reader_.OnPoints(id_, result, points); });
}

}  // namespace jxhist
