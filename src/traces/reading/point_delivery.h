#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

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
  // The walk may enter a MetaBlock at the last piece of the value in force at the start, which on
  // its own would pass for a whole value.
  HRESULT DeliverWithEarlierPieces(const QueryPage& page);
  // The walk turns away after the first record past the end, although its value may go on.
  HRESULT DeliverAwaitedPieces(QueryPage page);
  void DeliverPage(const QueryPage& page, std::uint64_t start, bool follows_gap);
  void Answer(HRESULT result, IZeltoTracePointEnumerator* points);
  bool IsWanted() const { return !*cancel_ && !reader_.IsClosing(); }

  MasterBase& master_;
  TracePages& pages_;
  ReadingUser& reader_;
  const std::shared_ptr<const std::atomic<bool>> cancel_;
  const std::uint32_t id_;
  const std::uint64_t start_;
  std::uint64_t end_;
  PieceRangeEnd range_end_;
};

}  // namespace jxhist
