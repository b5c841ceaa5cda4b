#pragma once

#include <cstdint>
#include <utility>

namespace jxhist {

// Decides where a range stops: with every record at its end time, or else with the first one past
// it. A Cracker gives both, because it cannot know what the other pages of the range hold.
class RangeEnd {
 public:
  RangeEnd() = default;
  explicit RangeEnd(std::uint64_t end) : end_(end) {}

  // Whether the next record that was decoded, which has this time, belongs to the range.
  bool Admit(std::uint64_t time) {
    const bool was_past = std::exchange(past_, time > end_);
    if (time == end_) reached_ = true;
    return !past_ || !(reached_ || was_past);
  }
  // For records that were decoded together, all before the end time: Admit would admit each.
  void AdmitEarlier() { past_ = false; }

 private:
  std::uint64_t end_ = 0;
  bool reached_ = false;
  // Of the latest record only, as a further MetaBlock may go back into the range.
  bool past_ = false;
};

}  // namespace jxhist
