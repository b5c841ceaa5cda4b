#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "traces/reading/piece_joiner.h"
#include "traces/reading/piece_trail.h"
#include "traces/reading/point_source.h"
#include "traces/reading/record_stream.h"

namespace jxhist {

// The stored points of a time range. A text or byte value is one point however many pieces it has,
// and a break if some of them cannot be had. A mark repeats the value that it stands for.
class RawPoints final : public PointSource {
 public:
  // The pages and the cancel flag outlive the points.
  RawPoints(TracePages& pages, std::uint64_t start, std::uint64_t end,
            const std::atomic<bool>& cancel)
      : records_(pages, start, end, cancel), joiner_(pages, cancel) {}

  // ZELTO_E_NO_MORE_DATA if the trace is empty.
  HRESULT Open() { return records_.Open(); }
  // Every number passes here, so it is inline, below.
  HRESULT NextRaw(TracePoint* point) override;

 private:
  // Fills the empty batch of numbers, if numbers come next.
  void ReadNumbers();
  void TakeNumber(TracePoint* point);
  HRESULT NextFromRecords(TracePoint* point);
  // These return S_FALSE for a record that makes no point.
  HRESULT ValueOf(const TraceValueRecord& record, VarData* value);
  HRESULT ValueOfOther(const TraceValueRecord& record, VarData* value);
  HRESULT ValueOfPiece(const TraceValueRecord& piece, VarData* value);
  HRESULT ValueOfMark(const TraceValueRecord& mark, VarData* value);

  RecordStream records_;
  PieceJoiner joiner_;
  // Numbers decoded ahead of the record below; they come first.
  NumberBatch numbers_;
  TraceValueRecord record_;
  // Whether that record has yet to be made into a point.
  bool record_waits_ = false;
  // The pieces read so far in the MetaBlock below. Where one goes on with a value, that value was
  // given already.
  PieceTrail pieces_;
  std::optional<std::uint32_t> pieces_metakey_;
  // The text or bytes of the latest point; empty if it had none.
  VarData mark_value_;
};

inline HRESULT RawPoints::NextRaw(TracePoint* point) {
  if (numbers_.empty()) ReadNumbers();
  if (numbers_.empty()) return NextFromRecords(point);
  TakeNumber(point);
  return S_OK;
}

inline void RawPoints::TakeNumber(TracePoint* point) {
  const NumberBatch::Number& number = numbers_.Take();
  point->value.SetDouble(number.value);
  point->time = number.time;
  point->quality = numbers_.quality();
  point->stepped = (numbers_.flags() & TraceRecordHeader::kStepped) != 0;
}

}  // namespace jxhist
