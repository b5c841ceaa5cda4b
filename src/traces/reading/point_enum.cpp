#include "traces/reading/point_enum.h"

#include <utility>

#include "traces/reading/piece_joiner.h"
#include "values/boundary.h"

namespace jxhist {
namespace {

HRESULT StorePiece(const TraceValueRecord::Piece& piece, HRESULT more, HRESULT last,
                   VarData* value) {
  value->SetRaw(piece.bytes.data(), static_cast<std::uint32_t>(piece.bytes.size()));
  return piece.number == piece.count ? last : more;
}

HRESULT StoreValue(const TraceValueRecord& record, VarData* value) {
  switch (record.kind) {
    case TraceValueKind::kNone:
      value->Clear();
      break;
    case TraceValueKind::kBreak:
      value->SetType8();
      break;
    case TraceValueKind::kBool:
      value->SetBool(record.number != 0 ? 1 : 0);
      break;
    case TraceValueKind::kNumber:
      value->SetDouble(record.number);
      break;
    case TraceValueKind::kNarrowPiece:
      return StorePiece(record.piece, ZELTO_S_PIECE_NARROW, ZELTO_S_LAST_PIECE_NARROW, value);
    case TraceValueKind::kWidePiece:
      return StorePiece(record.piece, ZELTO_S_PIECE_WIDE, ZELTO_S_LAST_PIECE_WIDE, value);
    case TraceValueKind::kBytesPiece:
      return StorePiece(record.piece, ZELTO_S_PIECE_BYTES, ZELTO_S_LAST_PIECE_BYTES, value);
    case TraceValueKind::kMark:
      return ZELTO_S_END_MARK;
  }
  return S_OK;
}

}  // namespace

bool PieceRangeEnd::Admit(const TraceValueRecord& record) {
  const bool is_awaited = record.IsPiece() && awaited_piece_ == record.piece.number;
  awaited_piece_.reset();
  if (!range_end_.Admit(record.time) && !is_awaited) return false;
  if (lost_piece_ && record.IsPiece() && MayShareValue(*lost_piece_, record) &&
      record.piece.number > lost_piece_->piece.number) {
    return false;
  }
  if (record.IsPiece() && record.time > end_ && record.piece.number < record.piece.count) {
    awaited_piece_ = record.piece.number + 1;
  }
  return true;
}

void PieceRangeEnd::PassOver(ByteSpan page) {
  // Nothing before the record in force at the end has any bearing.
  Cracker cracker(page, end_, end_);
  for (TraceValueRecord record; cracker.next(&record);) Admit(record);
}

PointEnum::PointEnum(QueryPage page, MasterBase& master, PagePoints points,
                     const PieceRangeEnd& range_end,
                     std::shared_ptr<const std::atomic<bool>> cancel)
    : master_(&master),
      page_(std::move(page)),
      cancel_(std::move(cancel)),
      earlier_(std::move(points.earlier)),
      cracker_(points.records),
      skips_break_(points.value_goes_on),
      range_end_(range_end) {
  if (points.leading_break) gap_break_.NoteGap();
}

HRESULT PointEnum::Next(VarData* value, std::uint64_t* time, std::uint32_t* quality,
                        std::uint16_t* flag) {
  if (value == nullptr || time == nullptr || quality == nullptr || flag == nullptr) {
    return E_INVALIDARG;
  }
  return NoThrow([&] {
    if (!record_waits_) {
      record_waits_ = gap_break_.Next(&record_, [&] { return ReadRecord(&record_); });
    }
    if (!record_waits_ || *cancel_) {
      value->Clear();
      return ZELTO_E_NO_MORE_DATA;
    }
    if (range_end_.IsLost(record_)) record_.kind = TraceValueKind::kBreak;
    const HRESULT result = StoreValue(record_, value);
    record_waits_ = false;
    *time = record_.time;
    *quality = record_.quality;
    *flag = record_.IsStepped() ? 1 : 0;
    return result;
  });
}

bool PointEnum::ReadRecord(TraceValueRecord* record) {
  if (earlier_given_ < earlier_.size()) {
    *record = earlier_[earlier_given_++];
    return true;
  }
  while (cracker_.next(record)) {
    if (!range_end_.Admit(*record)) continue;
    if (skips_break_ && record->kind == TraceValueKind::kBreak) continue;
    skips_break_ = false;
    return true;
  }
  return false;
}

}  // namespace jxhist
