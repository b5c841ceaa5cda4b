#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "traces/page/delta_codes.h"
#include "traces/page/number_batch.h"
#include "traces/page/run_cursor.h"
#include "values/byte_reader.h"
#include "values/message_buffer.h"
#include "values/time_conversion.h"

namespace jxhist {

enum class TraceValueKind : std::uint16_t {
  kNone = 0,
  kBreak = 1,
  kBool = 2,
  kNumber = 3,
  kNarrowPiece = 4,
  kWidePiece = 5,
  kBytesPiece = 6,
  kMark = 7,
};

// One record of a page, decoded.
struct TraceValueRecord {
  // Part of a text or byte value. The bytes lie in the page.
  struct Piece {
    ByteSpan bytes;
    std::uint16_t number = 0;  // from 1
    std::uint16_t count = 0;
  };

  bool IsPiece() const {
    return kind >= TraceValueKind::kNarrowPiece && kind <= TraceValueKind::kBytesPiece;
  }
  bool IsLaterPiece() const { return IsPiece() && piece.number > 1; }
  // Whether the value holds until the next record.
  bool IsStepped() const { return (flags & TraceRecordHeader::kStepped) != 0; }

  TraceValueKind kind = TraceValueKind::kNone;
  std::uint8_t flags = 0;
  std::uint32_t quality = 0;
  std::uint64_t time = 0;
  double number = 0;  // 0 or 1 for a boolean
  Piece piece;
};

// Decodes the records of one page, whose bytes outlive it, between two times. However the page is
// damaged, it reads nothing outside it and comes to an end.
//
// It starts with the record in force at `start`: the first at that very time, else the last before
// it, else the page's first; but never after a record at or past `end`, where that comes first.
// It gives every record at `end`, and then the first one past it,
// with all the pieces of its value that the page has. What cannot be decoded is given as a break.
class Cracker {
 public:
  Cracker() = default;
  Cracker(ByteSpan page, std::uint64_t start, std::uint64_t end);

  // False at the end.
  bool next(TraceValueRecord* record) {
    if (first_ahead_ || second_ahead_) return nextAhead(record);
    return readInRange(record);
  }
  // Fills an empty batch with the plain numbers that follow in the run at hand, while their times
  // are before the end. The record that stops it is left for next(), which then goes on as if it
  // had given the numbers itself.
  void readNumbers(NumberBatch* batch);
  // The records of the runs that reach into the range.
  std::uint32_t countPoints() const;
  // The stepped flag and the VarTag of the last run of values that starts by the end time.
  bool readLastValue(std::uint32_t* flag, std::uint32_t* tag) const;

 private:
  void seekStart(std::uint64_t start);
  // Whether the records that follow are the compact ones of a run of plain numbers, with nothing
  // read ahead and no end in sight.
  bool inPlainNumbers() const;
  bool nextAhead(TraceValueRecord* record);
  std::optional<TraceValueRecord> readAhead();
  // Every value passes these, so they are inline, below.
  bool readInRange(TraceValueRecord* record);
  bool readRecord(TraceValueRecord* record);
  void readCompactRecord(TraceValueRecord* record);
  bool readData(TraceValueRecord* record);
  bool readTimeStamp();
  TraceValueRecord newRecord(TraceValueKind kind, std::uint64_t time) const;
  void readLeadingBreak(TraceValueRecord* record);
  bool readFullRecord(TraceValueRecord* record);
  // A compact record that cannot be decoded ends its run with a break.
  void readUndecodable(TraceValueRecord* record);
  bool readFirstValue(TraceValueRecord* record);
  bool readTypedTime();
  bool readOtherData(TraceValueRecord* record);
  bool readPiece(TraceValueKind kind, TraceValueRecord* record);

  std::uint64_t end_ = 0;
  // The run in which decoding began.
  RunCursor first_run_;
  RunCursor next_run_;
  bool leading_break_ = false;
  bool past_end_ = false;
  bool done_ = false;

  // The run being read, and what its compact records build on.
  Run run_;
  ByteReader cursor_;
  std::uint16_t records_left_ = 0;
  std::uint32_t quality_ = 0;
  std::uint64_t time_ = 0;
  TimeStamp48 stamp_;  // time_ as the earlier format counts it
  std::uint64_t resolution_ = 1;
  double last_value_ = 0;  // 0 or 1 in a run of booleans
  double quantum_ = 0;

  // The record in force at the start, and the one that showed it to be that.
  std::optional<TraceValueRecord> first_ahead_;
  std::optional<TraceValueRecord> second_ahead_;
};

inline bool Cracker::readInRange(TraceValueRecord* record) {
  if (leading_break_) {
    readLeadingBreak(record);
    return true;
  }
  if (done_ || !readRecord(record)) return false;
  const bool was_past_end = std::exchange(past_end_, record->time > end_);
  if (!was_past_end || record->IsLaterPiece()) return true;
  done_ = true;
  return false;
}

inline bool Cracker::readRecord(TraceValueRecord* record) {
  if (records_left_ == 0) return readFullRecord(record);
  readCompactRecord(record);
  return true;
}

// Plain numbers are the most common data.
inline bool Cracker::readData(TraceValueRecord* record) {
  if (run_.type != TraceRecordType::kNumber) return readOtherData(record);
  *record = newRecord(TraceValueKind::kNumber, time_);
  record->number = cursor_.Read<double>();
  return cursor_.ok();
}

inline TraceValueRecord Cracker::newRecord(TraceValueKind kind, std::uint64_t time) const {
  return {.kind = kind, .flags = run_.flags, .quality = quality_, .time = time, .piece = {}};
}

// The time of the compact record that `reader` is on, whose predecessor has `last`.
inline std::uint64_t NextTime(ByteReader& reader, std::uint64_t last, std::uint8_t time_type,
                              std::uint64_t resolution) {
  if ((time_type & TraceRecordHeader::kAbsoluteTimes) != 0) {
    return reader.Read<std::uint64_t>() * resolution;
  }
  return last + TimeDeltaCode::Read(reader) * resolution;
}

inline bool Cracker::readTimeStamp() {
  time_ = NextTime(cursor_, time_, run_.time_type, resolution_);
  return cursor_.ok();
}

inline void Cracker::readCompactRecord(TraceValueRecord* record) {
  --records_left_;
  if (!(run_.stamp ? readTypedTime() : readTimeStamp()) || !readData(record)) {
    readUndecodable(record);
  }
}

}  // namespace jxhist
