/*
 * Decodes the runs of a page into single records, from the one in force at the start time to the
 * first value past the end time. Each run opens with a full record that sets time, quality,
 * quantum and last value; the compact records after it build on that state, so they can only be
 * read in order. If the page's first run begins before the start, the constructor seeks and keeps
 * two decoded records ahead, which next() hands out before it reads on. The two summaries,
 * countPoints() and readLastValue(), walk copies of the run cursor and leave the decoding position
 * alone.
 */
#include "traces/page/cracker.h"

#include <utility>

#include "jxhist/var_data.h"
#include "traces/page/delta_codes.h"

namespace jxhist {
namespace {

// How the compact records of an earlier-format run state their times.
enum class EarlierTimeType : std::uint8_t { kAbsolute = 1, kMillisecondDelta = 2 };
// Four bytes carry 28 bits, so a delta reaches at most 268,435,455 ms; a longer code fails the
// reader.
constexpr unsigned kMaxMillisecondDeltaSize = 4;

// Breaks and marks carry no value and so have no tag, which lets readLastValue() pass over their
// runs.
std::optional<VarTag> ValueTagOf(TraceRecordType type) {
  switch (type) {
    case TraceRecordType::kTrue:
    case TraceRecordType::kFalse:
      return VarTag::kBool;
    case TraceRecordType::kNumber:
    case TraceRecordType::kQuantized:
      return VarTag::kNumber;
    case TraceRecordType::kNarrowPiece:
      return VarTag::kAnsiString;
    case TraceRecordType::kWidePiece:
      return VarTag::kUnicodeString;
    case TraceRecordType::kBytesPiece:
      return VarTag::kRaw;
    default:
      return std::nullopt;
  }
}

bool Take(std::optional<TraceValueRecord>& ahead, TraceValueRecord* record) {
  if (!ahead) return false;
  *record = *ahead;
  ahead.reset();
  return true;
}

}  // namespace

Cracker::Cracker(ByteSpan page, std::uint64_t start, std::uint64_t end)
    : end_(end), first_run_(page), next_run_(first_run_) {
  if (first_run_.AtEnd()) return;
  const Run& run = first_run_.run();
  if (run.time < start) {
    seekStart(start);
  } else {
    // A run that is itself a break already tells the caller, so the page's own break is not given
    // a second time.
    leading_break_ = first_run_.page_begins_with_break() && run.type != TraceRecordType::kBreak;
  }
}

// Runs with a stamp are left out because their times are coded differently from what NextTime()
// reads.
bool Cracker::inPlainNumbers() const {
  return records_left_ > 0 && run_.type == TraceRecordType::kNumber && !run_.stamp &&
         !first_ahead_ && !second_ahead_ && !leading_break_ && !done_ && !past_end_;
}

void Cracker::readNumbers(NumberBatch* batch) {
  if (!inPlainNumbers()) return;
  // The loop works on copies, which the compiler may keep in registers.
  const std::span room = batch->room();
  std::size_t count = 0;
  ByteReader reader = cursor_;
  std::uint64_t time = time_;
  std::uint16_t left = records_left_;
  for (; left > 0 && count < room.size(); --left) {
    const ByteReader record_start = reader;
    const std::uint64_t record_time = NextTime(reader, time, run_.time_type, resolution_);
    const double value = reader.Read<double>();
    // Going back to the start of the record also drops a failed read, so next() meets the same
    // record afresh and gives it as a value or a break. Neither `time` nor `left` has changed for
    // it yet.
    if (!reader.ok() || record_time >= end_) {
      reader = record_start;
      break;
    }
    time = record_time;
    room[count++] = {time, value};
  }
  // last_value_ need not follow, since runs of plain numbers never build on it.
  cursor_ = reader;
  time_ = time;
  records_left_ = left;
  batch->Fill(count, quality_, run_.flags);
}

bool Cracker::nextAhead(TraceValueRecord* record) {
  return Take(first_ahead_, record) || Take(second_ahead_, record);
}

// Counts whole runs, so records before the start or past the end are included if their run reaches
// into the range.
std::uint32_t Cracker::countPoints() const {
  std::uint32_t count = 0;
  for (RunCursor runs = first_run_; !runs.AtEnd() && runs.run().time <= end_; runs.Advance()) {
    count += runs.run().records;
  }
  return count;
}

// Later runs overwrite earlier ones. If no run holds values, both outputs stay untouched.
bool Cracker::readLastValue(std::uint32_t* flag, std::uint32_t* tag) const {
  bool found = false;
  for (RunCursor runs = first_run_; !runs.AtEnd() && runs.run().time <= end_; runs.Advance()) {
    if (const std::optional<VarTag> value_tag = ValueTagOf(runs.run().type)) {
      *flag = runs.run().flags & TraceRecordHeader::kStepped;
      *tag = static_cast<std::uint32_t>(*value_tag);
      found = true;
    }
  }
  return found;
}

void Cracker::seekStart(std::uint64_t start) {
  // A run is skipped only if the next begins before the start, as it may end with records at it.
  for (next_run_.Advance(); !next_run_.AtEnd() && next_run_.run().time < start;
       next_run_.Advance()) {
    // A run without a quality of its own inherits the one before, so the quality of skipped runs
    // must be carried along.
    quality_ = first_run_.run().quality.value_or(quality_);
    first_run_ = next_run_;
  }
  next_run_ = first_run_;

  // A range that ends before it starts ends at its first record at or past the end, so the
  // look-ahead stops there too.
  first_ahead_ = readAhead();
  second_ahead_ = readAhead();
  // With records at 10, 20 and 30 and a start of 25, the pair moves from (10, 20) to (20, 30) and
  // stops, as 30 is past the start. With a start of 20 it also ends at (20, 30), because the first
  // is then no longer before the start.
  while (first_ahead_ && second_ahead_ && first_ahead_->time < start && first_ahead_->time < end_ &&
         second_ahead_->time <= start) {
    first_ahead_ = std::exchange(second_ahead_, readAhead());
  }
}

std::optional<TraceValueRecord> Cracker::readAhead() {
  TraceValueRecord record;
  // Not next(), which would hand back the very slots that are being filled.
  return readInRange(&record) ? std::optional(record) : std::nullopt;
}

void Cracker::readLeadingBreak(TraceValueRecord* record) {
  leading_break_ = false;
  // Only the flags and time are borrowed here; next_run_ stays put, so the run itself is still
  // read in full afterwards.
  run_ = next_run_.run();
  *record = newRecord(TraceValueKind::kBreak, run_.time);
}

bool Cracker::readFullRecord(TraceValueRecord* record) {
  if (next_run_.AtEnd() || !next_run_.run().intact) return false;
  run_ = next_run_.run();
  next_run_.Advance();

  cursor_ = ByteReader(run_.body);
  // The full record counts as one of the run's records. A count of 0 must not wrap round to 65535.
  records_left_ = run_.records > 0 ? run_.records - 1 : 0;
  quality_ = run_.quality.value_or(quality_);
  time_ = run_.time;
  stamp_ = run_.stamp.value_or(TimeStamp48());
  resolution_ = ResolutionOf(run_.time_type);
  if (!readFirstValue(record)) {
    *record = newRecord(TraceValueKind::kBreak, run_.time);
    // Without a first value there is nothing to build on, and the whole page ends here, not just
    // the run.
    done_ = true;
  }
  return true;
}

void Cracker::readUndecodable(TraceValueRecord* record) {
  *record = newRecord(TraceValueKind::kBreak, run_.time);
  // Where the next compact record begins is known only once this one is decoded, so the rest of
  // the run is dropped. Reading resumes with the next run's full record.
  records_left_ = 0;
}

bool Cracker::readFirstValue(TraceValueRecord* record) {
  *record = newRecord(TraceValueKind::kBreak, run_.time);
  switch (run_.type) {
    case TraceRecordType::kBreak:
      return true;
    case TraceRecordType::kTrue:
    case TraceRecordType::kFalse:
      record->kind = TraceValueKind::kBool;
      // The run's type gives only its first boolean; the compact ones alternate from there.
      record->number = last_value_ = run_.type == TraceRecordType::kTrue ? 1 : 0;
      return true;
    case TraceRecordType::kQuantized:
      quantum_ = cursor_.Read<double>();
      record->kind = TraceValueKind::kNumber;
      record->number = last_value_ = cursor_.Read<double>();
      return cursor_.ok();
    default:
      // The other types have the same data in a full record as in a compact one.
      return readData(record);
  }
}

// The running time is kept in stamp_, and time_ is derived from it for each record. An unknown
// type makes the record undecodable.
bool Cracker::readTypedTime() {
  switch (static_cast<EarlierTimeType>(run_.time_type)) {
    case EarlierTimeType::kAbsolute:
      stamp_ = ReadTimeStamp48(cursor_);
      break;
    case EarlierTimeType::kMillisecondDelta:
      stamp_.Add(
          TimeStamp48::FromMilliseconds(PrefixCode::Read(cursor_, kMaxMillisecondDeltaSize)));
      break;
    default:
      return false;
  }
  time_ = stamp_.ToFileTime();
  return cursor_.ok();
}

bool Cracker::readOtherData(TraceValueRecord* record) {
  *record = newRecord(TraceValueKind::kNumber, time_);
  switch (run_.type) {
    case TraceRecordType::kQuantized:
      // With a last value of 20 and a quantum of 0.5, the byte 0x86 holds 67, less the bias of 64
      // is 3 steps, giving 21.5. That result is the base for the next record.
      last_value_ = ValueDeltaCode::Apply(last_value_, ValueDeltaCode::Read(cursor_), quantum_);
      record->number = last_value_;
      return cursor_.ok();
    case TraceRecordType::kTrue:
    case TraceRecordType::kFalse:
      record->kind = TraceValueKind::kBool;
      // No data is stored: a run of type kTrue with three records reads 1, 0, 1.
      record->number = last_value_ = 1 - last_value_;
      return true;
    case TraceRecordType::kNarrowPiece:
      return readPiece(TraceValueKind::kNarrowPiece, record);
    case TraceRecordType::kWidePiece:
      return readPiece(TraceValueKind::kWidePiece, record);
    case TraceRecordType::kBytesPiece:
      return readPiece(TraceValueKind::kBytesPiece, record);
    case TraceRecordType::kMark:
      record->kind = TraceValueKind::kMark;
      return true;
    default:
      return false;
  }
}

bool Cracker::readPiece(TraceValueKind kind, TraceValueRecord* record) {
  record->kind = kind;
  record->piece.number = cursor_.Read<std::uint16_t>();
  record->piece.count = cursor_.Read<std::uint16_t>();
  record->piece.bytes = cursor_.ReadBytes(cursor_.Read<std::uint16_t>());
  // One check after all the reads covers a cut-off header as well as a length that runs past the
  // body.
  return cursor_.ok();
}

}  // namespace jxhist
