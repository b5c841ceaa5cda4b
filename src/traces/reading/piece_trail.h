#pragma once

#include "traces/page/cracker.h"

namespace jxhist {

// Whether two pieces agree in all that the pieces of one value have in common.
bool MayShareValue(const TraceValueRecord& a, const TraceValueRecord& b);

// Follows the pieces that a reader meets, in their order, to tell those that go on with the value
// of the piece before them from those that begin a value. The pieces of a value lie one after the
// other, so one goes on with that value if it may share it and has a higher number.
class PieceTrail {
 public:
  // Whether `piece` may be a later piece of the value of `earlier`.
  static bool GoesOn(const TraceValueRecord& earlier, const TraceValueRecord& piece);
  // Whether `piece` goes on with the value of the piece before it, whose place it then takes.
  bool Continues(const TraceValueRecord& piece);

 private:
  // Without its bytes, which need not outlive it.
  TraceValueRecord last_;
};

}  // namespace jxhist
