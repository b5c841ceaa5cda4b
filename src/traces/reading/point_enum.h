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
#include "traces/reading/piece_trail.h"
#include "traces/reading/range_end.h"

namespace jxhist {

struct PagePoints;

// A RangeEnd for readers of single pieces: a value that it lets in keeps all of its pieces.
class PieceRangeEnd {
 public:
  PieceRangeEnd() = default;
  explicit PieceRangeEnd(std::uint64_t end) : end_(end), range_end_(end) {}

  // See RangeEnd; true if `metakey` begins another MetaBlock. A value's pieces do not go on there.
  bool EnterPage(std::uint32_t metakey) {
    if (!range_end_.EnterPage(metakey)) return false;
    awaited_piece_.reset();
    open_piece_.reset();
    pieces_ = {};
    value_lost_ = false;
    return true;
  }
  bool Admit(const TraceValueRecord& record);
  // The value of the piece admitted last cannot be had whole, and that piece stood for all of it.
  // The pieces that go on with it are left out.
  void LoseValue() {
    value_lost_ = true;
    awaited_piece_.reset();
    open_piece_.reset();
  }
  // The record admitted last, without its bytes, if it is a piece that its value's later pieces
  // have yet to follow.
  const std::optional<TraceValueRecord>& open_piece() const { return open_piece_; }
  // A break has been given for the value of the open piece, which no piece completes now.
  void CloseValue() { open_piece_.reset(); }
  // Goes on as if it had been asked about all the records that a PointEnum gives of `page`.
  void PassOver(ByteSpan page, PagePoints points);
  // Whether pieces of a value past the end are still to come.
  bool AwaitsPiece() const { return awaited_piece_.has_value(); }

 private:
  std::uint64_t end_ = 0;
  RangeEnd range_end_;
  std::optional<std::uint16_t> awaited_piece_;
  std::optional<TraceValueRecord> open_piece_;
  PieceTrail pieces_;
  // Whether the value of the latest piece was lost.
  bool value_lost_ = false;
};

// What a PointEnum gives of its page.
struct PagePoints {
  // Given first, whatever the range: pieces of the page that come before the record in force at the
  // start and belong to its value, or to the value that it holds if it is a mark.
  std::vector<TraceValueRecord> earlier;
  // Decodes the page. Those of its records that the range admits follow.
  Cracker records;
  // Whether the value in force at the start began before `records`. A break that the page begins
  // with then belongs before its first piece, and is left out.
  bool value_goes_on = false;
  // Whether the value in force at the start cannot be had whole. The first piece that `records`
  // gives is then a break, and the rest of its value is left out.
  bool value_lost = false;
  // Whether data may be missing before the first record, which a break then says.
  bool leading_break = false;
};

// Gives the records of PagePoints in their order.
class PageRecords {
 public:
  // `range_end` has seen the pages before this one.
  PageRecords(PagePoints points, const PieceRangeEnd& range_end);

  // False at the end of the page.
  bool Next(TraceValueRecord* record);
  // Has seen the records given so far.
  const PieceRangeEnd& range_end() const { return range_end_; }

 private:
  std::vector<TraceValueRecord> earlier_;
  std::size_t earlier_given_ = 0;
  Cracker cracker_;
  bool skips_break_;
  bool loses_value_;
  PieceRangeEnd range_end_;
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
  const LibraryRef library_;
  const ComPtr<MasterBase> master_;
  const QueryPage page_;
  const std::shared_ptr<const std::atomic<bool>> cancel_;
  GapBreak gap_break_;
  PageRecords records_;
  TraceValueRecord record_;
  // Whether there was no memory to give that record.
  bool record_waits_ = false;
};

}  // namespace jxhist
