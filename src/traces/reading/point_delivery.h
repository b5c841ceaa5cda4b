#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "traces/reading/piece_joiner.h"
#include "traces/reading/point_enum.h"
#include "traces/reading/read_queue.h"

namespace jxhist {

// Answers one request for points: a PointEnum for each page of its range, then null.
class PointDelivery {
 public:
  PointDelivery(MasterBase& master, TracePages& pages, ReadingUser& reader,
                const ReadRequest& request, std::shared_ptr<const std::atomic<bool>> cancel);

  void Run();

 private:
  HRESULT DeliverRange();
  // `enters_range` for the first page of the walk.
  HRESULT DeliverWalkPage(const QueryPage& page, bool enters_range);
  // Where the walk enters the range, the value in force at the start may have begun before the
  // page's records of the range: at a later piece, with the pieces before it; at a mark, with the
  // value that it holds. Those pieces, found as a query finds them, go first. A piece whose value
  // cannot be had whole stands as a break, and is stored in `lost`; a mark whose value cannot be
  // found stands alone.
  HRESULT FindEarlierPieces(const QueryPage& page, std::vector<PlacedPiece>* pieces,
                            std::optional<TraceValueRecord>* lost) const;
  // The first record other than a break that the page gives from the start, if it goes on with a
  // value that began before it: a later piece, or a mark.
  std::optional<TraceValueRecord> ValueGoingOn(const QueryPage& page) const;
  // The walk turns away after the first record past the end, although its value may go on.
  HRESULT DeliverAwaitedPieces(QueryPage page);
  // A value whose later pieces cannot be had is a break, as a query makes it, at its time.
  void CutOpenValue(const QueryPage& page);
  // Gives that break after the pieces of the value of `piece`, in an enumerator of its own.
  void GiveBreak(const QueryPage& page, TraceValueRecord piece);
  // Gives `points` with the page's records of the range.
  void DeliverPage(const QueryPage& page, PagePoints points);
  void Give(const QueryPage& page, PagePoints points);
  void Answer(HRESULT result, IZeltoTracePointEnumerator* points);
  bool IsWanted() const { return !*cancel_ && !reader_.IsClosing(); }

  MasterBase& master_;
  TracePages& pages_;
  ReadingUser& reader_;
  const std::shared_ptr<const std::atomic<bool>> cancel_;
  const PieceJoiner joiner_;
  const std::uint32_t id_;
  const std::uint64_t start_;
  std::uint64_t end_;
  PieceRangeEnd range_end_;
};

}  // namespace jxhist
