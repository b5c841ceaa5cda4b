/*
 * Gives an application the records of one page one by one, with pieces left unjoined. PointEnum
 * draws them through its GapBreak from PageRecords, which gives the earlier pieces first and then
 * the decoded records that PieceRangeEnd admits. PieceRangeEnd is the state that goes from page to
 * page. Each PageRecords works on its own copy, so PassOver must bring the caller's up to date by
 * itself.
 */
#include "traces/reading/point_enum.h"

#include <utility>

#include "values/boundary.h"

namespace jxhist {
namespace {

// All three kinds are stored as raw bytes, so the code returned is what tells the kind and whether
// this is the last piece.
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
      // `value` keeps what it held, and the result alone says that this is a mark.
      return ZELTO_S_END_MARK;
  }
  return S_OK;
}

GapBreak GapBreakFor(const PagePoints& points) {
  GapBreak gap_break;
  if (points.leading_break) gap_break.NoteGap();
  return gap_break;
}

}  // namespace

bool PieceRangeEnd::Admit(const TraceValueRecord& record) {
  // Worked out before the reset, because an awaited number counts for the very next record only.
  const bool is_awaited = record.IsPiece() && awaited_piece_ == record.piece.number;
  awaited_piece_.reset();
  // A lost value's pieces are left out until another value begins.
  if (record.IsPiece() && !pieces_.Continues(record)) value_lost_ = false;
  // RangeEnd is asked first, because its answer depends on the record before. With the end at 100,
  // no record there and three pieces at 120, it admits piece 1 and refuses 2 and 3, which come in
  // as awaited.
  if (!range_end_.Admit(record.time) && !is_awaited) return false;
  if (record.IsPiece() && value_lost_) return false;
  open_piece_.reset();
  if (record.IsPiece() && record.piece.number < record.piece.count) {
    open_piece_ = record;
    open_piece_->piece.bytes = {};
    if (record.time > end_) awaited_piece_ = record.piece.number + 1;
  }
  return true;
}

void PieceRangeEnd::PassOver(ByteSpan page, PagePoints points) {
  if (points.value_lost) {
    // Which pieces go on with the lost value shows only from its first one on.
    PageRecords records(std::move(points), *this);
    for (TraceValueRecord record; records.Next(&record);) {
    }
    *this = records.range_end();
    return;
  }
  // Otherwise nothing before the record in force at the end has any bearing.
  Cracker cracker(page, end_, end_);
  // The answers do not matter here, only the state that Admit leaves.
  for (TraceValueRecord record; cracker.next(&record);) Admit(record);
}

PageRecords::PageRecords(PagePoints points, const PieceRangeEnd& range_end)
    : earlier_(std::move(points.earlier)),
      cracker_(points.records),
      skips_break_(points.value_goes_on),
      loses_value_(points.value_lost),
      range_end_(range_end) {}

bool PageRecords::Next(TraceValueRecord* record) {
  if (earlier_given_ < earlier_.size()) {
    *record = earlier_[earlier_given_++];
    return true;
  }
  while (cracker_.next(record)) {
    if (!range_end_.Admit(*record)) continue;
    // Follows Admit, so that the range end has seen the break too. The flag stays set until
    // another kind of record comes.
    if (skips_break_ && record->kind == TraceValueKind::kBreak) continue;
    skips_break_ = false;
    // The piece test comes first, so that other records do not use up the flag. LoseValue must
    // follow Admit, which clears the loss when a value begins. If 2 of 4 becomes the break, Admit
    // then refuses 3 and 4.
    if (record->IsPiece() && std::exchange(loses_value_, false)) {
      range_end_.LoseValue();
      record->kind = TraceValueKind::kBreak;
    }
    return true;
  }
  return false;
}

// `gap_break_` is declared before `records_`, so it reads `points` before they are moved from.
PointEnum::PointEnum(QueryPage page, MasterBase& master, PagePoints points,
                     const PieceRangeEnd& range_end,
                     std::shared_ptr<const std::atomic<bool>> cancel)
    : master_(&master),
      page_(std::move(page)),
      cancel_(std::move(cancel)),
      gap_break_(GapBreakFor(points)),
      records_(std::move(points), range_end) {}

HRESULT PointEnum::Next(VarData* value, std::uint64_t* time, std::uint32_t* quality,
                        std::uint16_t* flag) {
  if (value == nullptr || time == nullptr || quality == nullptr || flag == nullptr) {
    return E_INVALIDARG;
  }
  return NoThrow([&] {
    if (!record_waits_) {
      record_waits_ = gap_break_.Next(&record_, [&] { return records_.Next(&record_); });
    }
    if (!record_waits_ || *cancel_) {
      value->Clear();
      return ZELTO_E_NO_MORE_DATA;
    }
    const HRESULT result = StoreValue(record_, value);
    // Cleared only after the value is stored. If storing throws, the next call gives the same
    // record again.
    record_waits_ = false;
    *time = record_.time;
    *quality = record_.quality;
    *flag = record_.IsStepped() ? 1 : 0;
    return result;
  });
}

}  // namespace jxhist
