#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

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
    if (range_end_.EnterPage(metakey)) {
      awaited_piece_.reset();
      lost_piece_.reset();
    }
  }
  bool Admit(const TraceValueRecord& record);
  // Goes on as if it had been asked about all records of the page.
  void PassOver(ByteSpan page);
  // Whether pieces of a value past the end are still to come.
  bool AwaitsPiece() const { return awaited_piece_.has_value(); }

  // For a piece whose value cannot be had whole: it stands for its value as a break, and the
  // pieces after it are left out.
  void LoseValue(const TraceValueRecord& piece) { lost_piece_ = piece; }
  bool IsLost(const TraceValueRecord& record) const {
    return lost_piece_ && record.IsPiece() &&
           record.piece.bytes.data() == lost_piece_->piece.bytes.data();
  }

 private:
  std::uint64_t end_ = 0;
  RangeEnd range_end_;
  std::optional<std::uint16_t> awaited_piece_;
  std::optional<TraceValueRecord> lost_piece_;
};

// What a PointEnum gives of its page.
struct PagePoints {
  // Given first, whatever the range: pieces of the page that belong to the value in force at the
  // start but come before it.
  std::vector<TraceValueRecord> earlier;
  // Decodes the page. Those of its records that the range admits follow.
  Cracker records;
  // Whether the value in force at the start began before `records`. A break that the page begins
  // with then belongs before its first piece, and is left out.
  bool value_goes_on = false;
  // Whether data may be missing before the first record, which a break then says.
  bool leading_break = false;
};

// The points of one page of a range. The application may keep it after its request has ended.
class PointEnum final : public Implements<IZeltoTracePointEnumerator> {
 public:
  // `range_end` has seen the pages before this one.
  PointEnum(QueryPage page, MasterBase& master, PagePoints points, const PieceRangeEnd& range_end,
            std::shared_ptr<const std::atomic<bool>> cancel);

  HRESULT Next(VarData* value, std::uint64_t* time, std::uint32_t* quality,
               std::uint16_t* flag) override;

 private:
  bool ReadRecord(TraceValueRecord* record);

  const LibraryRef library_;
  const ComPtr<MasterBase> master_;
  const QueryPage page_;
  const std::shared_ptr<const std::atomic<bool>> cancel_;
  const std::vector<TraceValueRecord> earlier_;
  std::size_t earlier_given_ = 0;
  Cracker cracker_;
  bool skips_break_ = false;
  PieceRangeEnd range_end_;
  GapBreak gap_break_;
  TraceValueRecord record_;
  // Whether there was no memory to give that record.
  bool record_waits_ = false;
};

}  // namespace jxhist
