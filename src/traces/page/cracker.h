#pragma once

#include <cstdint>

#include "values/message_buffer.h"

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
  // Whether the value holds until the next record.
  bool IsStepped() const;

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
// it, else the page's first. It gives every record at `end`, and then the first one past it.
class Cracker {
 public:
  Cracker() = default;
  Cracker(ByteSpan page, std::uint64_t start, std::uint64_t end);

  // False at the end.
  bool next(TraceValueRecord* record);
  // The records of the runs that reach into the range.
  std::uint32_t countPoints() const;
  // The stepped flag and the VarTag of the last run of values that starts by the end time.
  bool readLastValue(std::uint32_t* flag, std::uint32_t* tag) const;
};

}  // namespace jxhist
