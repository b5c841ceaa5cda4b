#include "traces/reading/piece_trail.h"

namespace jxhist {

bool MayShareValue(const TraceValueRecord& a, const TraceValueRecord& b) {
  return a.kind == b.kind && a.time == b.time && a.piece.count == b.piece.count;
}

bool PieceTrail::Continues(const TraceValueRecord& piece) {
  const bool goes_on = MayShareValue(last_, piece) && piece.piece.number > last_.piece.number;
  last_ = piece;
  last_.piece.bytes = {};
  return goes_on;
}

}  // namespace jxhist
