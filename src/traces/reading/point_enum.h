#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "connection/library_ref.h"
#include "connection/master_base.h"
#include "jxhist/com_ptr.h"
#include "jxhist/implements.h"
#include "jxhist/trace_query.h"
#include "traces/page/cracker.h"
#include "traces/reading/gap_break.h"
#include "traces/reading/page_walk.h"
#include "traces/reading/range_end.h"

namespace jxhist {

// A RangeEnd for readers of single pieces: a value that it lets in keeps all of its pieces.
class PieceRangeEnd {
 public:
  PieceRangeEnd() = default;
  explicit PieceRangeEnd(std::uint64_t end) : end_(end), range_end_(end) {}

  // See RangeEnd. A value's pieces do not go on in another MetaBlock.
  void EnterPage(std::uint32_t metakey) {
    if (range_end_.EnterPage(metakey)) awaited_piece_.reset();
  }
  bool Admit(const TraceValueRecord& record);
  // Goes on as if it had been asked about all records of the page.
  void PassOver(ByteSpan page);
  // Whether pieces of a value past the end are still to come.
  bool AwaitsPiece() const { return awaited_piece_.has_value(); }

 private:
  std::uint64_t end_ = 0;
  RangeEnd range_end_;
  std::optional<std::uint16_t> awaited_piece_;
};

// The points of one page of a range. The application may keep it after its request has ended.
class PointEnum final : public Implements<IZeltoTracePointEnumerator> {
 public:
  // `range_end` has seen the pages before this one.
  PointEnum(QueryPage page, MasterBase& master, std::uint64_t start, std::uint64_t end,
            bool leading_break, const PieceRangeEnd& range_end,
            std::shared_ptr<const std::atomic<bool>> cancel);

  HRESULT Next(VarData* value, std::uint64_t* time, std::uint32_t* quality,
               std::uint16_t* flag) override;

 private:
  bool ReadRecord(TraceValueRecord* record);

  const LibraryRef library_;
  const ComPtr<MasterBase> master_;
  const QueryPage page_;
  const std::shared_ptr<const std::atomic<bool>> cancel_;
  Cracker cracker_;
  PieceRangeEnd range_end_;
  GapBreak gap_break_;
  TraceValueRecord record_;
  // Whether there was no memory to give that record.
  bool record_waits_ = false;
};

}  // namespace jxhist
