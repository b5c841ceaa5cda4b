#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace jxhist {

// Decides where a range stops in each MetaBlock: with every record at its end time, or else with
// the first one past it. A Cracker gives both, because it cannot know what the other pages of the
// range hold.
class RangeEnd {
 public:
  RangeEnd() = default;
  explicit RangeEnd(std::uint64_t end) : end_(end) {}

  // For each page, before its records. Where MetaBlocks overlap, a record at the end time in one
  // still leaves the next to give its first record past it. True if `metakey` begins another.
  bool EnterPage(std::uint32_t metakey) {
    if (metakey_ == metakey) return false;
    *this = RangeEnd(end_);
    metakey_ = metakey;
    return true;
  }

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
  std::optional<std::uint32_t> metakey_;
  bool reached_ = false;
  // Of the latest record only.
  bool past_ = false;
};

}  // namespace jxhist
