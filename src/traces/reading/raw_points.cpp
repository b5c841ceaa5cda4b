#include "traces/reading/raw_points.h"

namespace jxhist {

void RawPoints::ReadNumbers() {
  if (record_waits_) return;
  records_.NextNumbers(&numbers_);
  if (!numbers_.empty()) mark_value_.Clear();
}

HRESULT RawPoints::NextFromRecords(TracePoint* point) {
  HRESULT result = S_FALSE;
  while (result == S_FALSE) {
    if (!record_waits_) result = records_.NextRecord(&record_);
    if (Failed(result)) return result;
    record_waits_ = true;
    result = ValueOf(record_, &point->value);
    record_waits_ = result == E_OUTOFMEMORY;
  }
  point->time = record_.time;
  point->quality = record_.quality;
  point->stepped = record_.IsStepped();
  return result;
}

// Numbers are by far the most common records, so they take the short way.
HRESULT RawPoints::ValueOf(const TraceValueRecord& record, VarData* value) {
  if (record.kind != TraceValueKind::kNumber) return ValueOfOther(record, value);
  value->SetDouble(record.number);
  mark_value_.Clear();
  return S_OK;
}

HRESULT RawPoints::ValueOfOther(const TraceValueRecord& record, VarData* value) {
  if (record.kind == TraceValueKind::kBool) {
    value->SetBool(record.number != 0 ? 1 : 0);
  } else if (record.kind == TraceValueKind::kMark) {
    return ValueOfMark(record, value);
  } else if (record.IsPiece()) {
    return ValueOfPiece(record, value);
  } else {
    value->SetType8();
  }
  mark_value_.Clear();
  return S_OK;
}

HRESULT RawPoints::ValueOfPiece(const TraceValueRecord& piece, VarData* value) {
  // A value's pieces do not go on in another MetaBlock.
  if (const std::uint32_t metakey = records_.page().metakey(); metakey != pieces_metakey_) {
    pieces_ = {};
    pieces_metakey_ = metakey;
  }
  // The whole value was given when the first of its pieces came by.
  if (pieces_.Continues(piece)) return S_FALSE;
  mark_value_.Clear();
  const HRESULT result = joiner_.Join(records_.page(), piece, &mark_value_);
  if (Failed(result)) return result;
  *value = mark_value_;
  if (result == S_FALSE) value->SetType8();
  return S_OK;
}

HRESULT RawPoints::ValueOfMark(const TraceValueRecord& mark, VarData* value) {
  if (mark_value_.tag() == VarTag::kEmpty) {
    const HRESULT result = joiner_.JoinMarked(records_.page(), mark, &mark_value_);
    if (result != S_OK) return result;
  }
  *value = mark_value_;
  return S_OK;
}

}  // namespace jxhist
