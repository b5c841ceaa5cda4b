#pragma once

#include <optional>
#include <utility>

#include "traces/page/cracker.h"

namespace jxhist {

// Puts a break in front of the record that follows a gap, unless that record is a break itself.
class GapBreak {
 public:
  void NoteGap() { after_gap_ = true; }

  // Whether it would give the next record as it is read.
  bool idle() const { return !after_gap_ && !held_; }

  // Gives the record that waits, or else the one that `read` stores. False if `read` has none.
  bool Next(TraceValueRecord* record, auto read) {
    if (held_) {
      *record = *held_;
      held_.reset();
      return true;
    }
    if (!read()) return false;
    if (std::exchange(after_gap_, false) && record->kind != TraceValueKind::kBreak) {
      held_ = *record;
      record->kind = TraceValueKind::kBreak;
    }
    return true;
  }

 private:
  bool after_gap_ = false;
  // The record that waits while the break before it is given.
  std::optional<TraceValueRecord> held_;
};

}  // namespace jxhist
