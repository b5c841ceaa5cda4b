/*
 * Chooses for each record between a full form, which opens a run, and a compact one, which joins
 * the run before it, and appends the bytes to the request in message_. log() drives this: it sees
 * that a page command is open, gets the form from FormOf, turns to a new page if the record does
 * not fit, and has Append write it and advance position_, run_ and last_time_. StartAt comes
 * first, then Reserve before the records, then Take. run_ outlives Take, so the next message can
 * extend the same run.
 */
#include "traces/page/page_writer.h"

#include <algorithm>
#include <utility>

#include "traces/page/delta_codes.h"

namespace jxhist {
namespace {

// The room that a record needs in its page. Codes count at their largest, and the step of a
// quantized number as a whole number.
std::size_t ReservedSize(const PageRecord& record, bool full, bool has_quality) {
  // A full quantized number with a quality needs 15 + 4 + 8 + 8 = 35 bytes.
  std::size_t size = full ? TraceRecordHeader::kSize : TimeDeltaCode::kMaxSize;
  if (has_quality) size += sizeof record.quality;
  if (record.type == TraceRecordType::kNumber) return size + sizeof record.number;
  if (record.type == TraceRecordType::kQuantized) {
    return size + sizeof record.number + (full ? sizeof record.quantum : 0);
  }
  return IsPiece(record.type) ? size + kPieceHeaderSize + record.piece.size() : size;
}

}  // namespace

void PageWriter::StartAt(const ServerPage& page) {
  const std::uint16_t used = page.position.used_length;
  // A used length outside 64 to 4096 counts as no page, and the next record then begins one.
  const bool can_continue = !page.fresh && used >= PageOffset::kRuns && used <= kPageSize;
  message_.Shrink(size() - std::min(size(), PageMessage::kPrefixSize));
  state_ = can_continue ? State::kServerPage : State::kNoPage;
  before_ = position_ = page.position;
  run_count_ = page.run_count;
  // With an empty run and, below, an unknown quality, the first value has to be a full record that
  // states its quality, even if that is 0.
  run_ = {};
  last_time_ = page.latest_time;
  quality_in_force_.reset();
}

void PageWriter::SetAttributes(std::uint32_t mask, std::uint64_t header_attr) {
  mask_ = mask;
  header_attr_ = header_attr;
}

void PageWriter::Reserve(std::size_t count, std::size_t min_capacity) {
  const std::size_t needed = std::max(size(), PageMessage::kPrefixSize) + count;
  if (needed > message_.Capacity()) {
    // Most of a plant's loggers send a few values at a time, and never fill a page in one message.
    const std::size_t ahead = needed > kPageSize ? min_capacity : 0;
    // Doubling keeps a message that grows by small steps from reallocating at each of them.
    message_.Reserve(std::max({needed, ahead, 2 * message_.Capacity()}));
  }
  if (size() == 0) std::ranges::fill(message_.Grow(PageMessage::kPrefixSize), 0);
}

double PageWriter::log(const PageRecord& record, bool force_full) {
  // Has to precede all else: the offsets in patches_ still refer to the message that Take handed
  // over, and finishing a run or a command would patch through them.
  if (state_ == State::kOwnPage) ResumePage();
  if (record.time < last_time_) {
    newMetaBlock(record.time);
    // A value at 500 after one at 800 gets a break at 500 before it. A break that goes back is
    // itself the opening record.
    if (record.type != TraceRecordType::kBreak) {
      const PageRecord opening = BreakAt(record.time);
      Append(opening, FormOf(opening, true));
    }
  } else if (state_ == State::kNoPage) {
    beginPage(record.time);
  } else if (state_ == State::kServerPage) {
    ContinuePage();
  }

  Form form = FormOf(record, force_full);
  if (ReservedSize(record, form.full, form.has_quality) > room_in_page()) {
    NextPage(record.time);
    // The new page has no run to join and starts with quality 0 in force. A record that was
    // compact becomes full, and a quality of 7 that the old page already had is written again.
    form = FormOf(record, true);
  }
  Append(record, form);
  return run_.last_number;
}

void PageWriter::logBreak(std::uint64_t time) { log(BreakAt(time), true); }

PageMessage PageWriter::Take(MessageBuffer spare) {
  if (state_ == State::kWriting) {
    FinishCommand();
    // The page stays open, so the next log() resumes it. Without new records the state is left as
    // it was.
    state_ = State::kOwnPage;
  }
  spare.Clear();
  return {std::exchange(message_, std::move(spare)), std::exchange(before_, position_), position_};
}

PageRecord PageWriter::BreakAt(std::uint64_t time) const {
  return {.type = TraceRecordType::kBreak,
          .time_type = TraceRecordHeader::kAbsoluteTimes,
          .flags = static_cast<std::uint8_t>(mask_),
          .quality = last_quality_,
          .time = time};
}

PageWriter::Form PageWriter::FormOf(const PageRecord& record, bool force_full) const {
  // A break has no quality of its own, so it leaves an unknown one for the next value to settle.
  const bool new_quality = quality_in_force_ ? *quality_in_force_ != record.quality
                                             : record.type != TraceRecordType::kBreak;
  Form form{.full = force_full || new_quality || !CanJoinRun(record),
            .has_quality = new_quality || (record.flags & TraceRecordHeader::kHasQuality) != 0};
  if (!form.full && record.type == TraceRecordType::kQuantized) {
    const auto steps =
        ValueDeltaCode::StepsBetween(run_.last_number, record.number, record.quantum);
    // If no step count can express the change, a full record restarts the run from the number
    // itself.
    form.full = !steps;
    form.steps = steps.value_or(0);
  }
  return form;
}

// Run remembers neither flags nor quantum, so a caller that changes either must force the next
// record to be full.
bool PageWriter::CanJoinRun(const PageRecord& record) const {
  if (run_.records >= kMaxRecordsInRun || run_.time_type != record.time_type) return false;
  if (record.type == TraceRecordType::kBreak || record.type == TraceRecordType::kMark) return false;
  // A compact boolean says that the value toggled.
  if (IsBoolean(record.type)) return IsBoolean(run_.last_type) && run_.last_type != record.type;
  // An empty run has kBreak as its last type, which no record that gets here has, so the first
  // record of a page is full.
  return run_.last_type == record.type;
}

void PageWriter::Append(const PageRecord& record, const Form& form) {
  const std::size_t start = size();
  if (form.full) {
    logHeader(record, form);
  } else {
    logTimeStamp(record);
  }
  logData(record, form);

  position_.used_length += static_cast<std::uint16_t>(size() - start);
  ++run_.records;
  run_.last_type = record.type;
  // Set only after the record is written, because logTimeStamp measures from the time of the
  // record before.
  last_time_ = record.time;
  last_quality_ = record.quality;
}

void PageWriter::logHeader(const PageRecord& record, const Form& form) {
  // Must run while run_, patches_ and the used length still describe the old run, whose two counts
  // it fills in.
  FinishRun();
  ++run_count_;
  run_ = {.time_type = record.time_type, .start = position_.used_length};
  patches_.run_counts = size() + TraceRecordHeader::kCountsOffset;

  std::uint8_t flags = record.flags;
  if (form.has_quality) flags |= TraceRecordHeader::kHasQuality;
  out().Write(record.type).Write(record.time_type).Write(flags);
  // The count of 0 and the length of 15 hold the place until FinishRun patches both.
  out().Write(run_.records).Write(TraceRecordHeader::kSize).Write(record.time);
  if (form.has_quality) {
    out().Write(record.quality);
    quality_in_force_ = record.quality;
  }
}

void PageWriter::logTimeStamp(const PageRecord& record) {
  // The resolution must not be 0, and the times should be multiples of it, or the division loses
  // the rest.
  const std::uint32_t resolution = ResolutionOf(record.time_type);
  if ((record.time_type & TraceRecordHeader::kAbsoluteTimes) != 0) {
    out().Write(record.time / resolution);
  } else {
    // With a resolution of 1000, a record at 8000 after one at 5000 is written as 3. The
    // difference cannot wrap, since log() starts a MetaBlock when time goes back.
    TimeDeltaCode::Write(out(), (record.time - last_time_) / resolution);
  }
}

void PageWriter::logData(const PageRecord& record, const Form& form) {
  if (record.type == TraceRecordType::kQuantized && !form.full) {
    ValueDeltaCode::Write(out(), form.steps);
    // Keeps the decoded number, not record.number, so that the next steps start from what a reader
    // has and rounding errors do not add up.
    run_.last_number = ValueDeltaCode::Apply(run_.last_number, form.steps, record.quantum);
    return;
  }
  run_.last_number = record.number;
  if (record.type == TraceRecordType::kQuantized) {
    out().Write(record.quantum).Write(record.number);
  } else if (record.type == TraceRecordType::kNumber) {
    out().Write(record.number);
  } else if (IsPiece(record.type)) {
    out().Write(record.piece_number).Write(record.piece_count);
    out().Write(static_cast<std::uint16_t>(record.piece.size())).WriteBytes(record.piece);
  }
}

}  // namespace jxhist
