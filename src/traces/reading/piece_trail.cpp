/*
 * Tells from kind, time, count and number alone whether one piece can follow another in a value.
 */
#include "traces/reading/piece_trail.h"

namespace jxhist {

bool MayShareValue(const TraceValueRecord& a, const TraceValueRecord& b) {
  return a.kind == b.kind && a.time == b.time && a.piece.count == b.piece.count;
}

bool PieceTrail::GoesOn(const TraceValueRecord& earlier, const TraceValueRecord& piece) {
  return MayShareValue(earlier, piece) && piece.piece.number > earlier.piece.number;
}

bool PieceTrail::Continues(const TraceValueRecord& piece) {
  // Compared before `last_` is replaced. After 2 of 3, another 2 begins a value.
  const bool goes_on = GoesOn(last_, piece);
  last_ = piece;
  last_.piece.bytes = {};
  return goes_on;
}

}  // namespace jxhist
