#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The layout of a trace's pages, on which their writers and readers agree.
namespace jxhist {

inline constexpr std::size_t kPageSize = 4096;
inline constexpr std::uint32_t kPageMagic = 0xEABADABA;
// A page with any other version has the earlier format, which is read but never written.
inline constexpr std::uint32_t kPageVersion = 0x303;
// In the page flags.
inline constexpr std::uint16_t kPageBeginsWithBreak = 0x1;
// The step from the sequence of one page to that of the next, if both have the same first time.
inline constexpr std::uint16_t kSameStartStep = 64;

struct PageOffset {
  // The server's header.
  static constexpr std::uint16_t kMagic = 0;           // u32
  static constexpr std::uint16_t kVersion = 4;         // u32
  static constexpr std::uint16_t kFirstRunOffset = 8;  // u32
  static constexpr std::uint16_t kFlags = 16;          // u16
  // The page information block, which the logger writes.
  static constexpr std::uint16_t kRunCount = 34;    // u16
  static constexpr std::uint16_t kFirstTime = 36;   // u64
  static constexpr std::uint16_t kSequence = 44;    // u16
  static constexpr std::uint16_t kLastTime = 46;    // u64
  static constexpr std::uint16_t kInfoMask = 54;    // u16
  static constexpr std::uint16_t kHeaderAttr = 56;  // u64
  // The runs follow one after the other.
  static constexpr std::uint16_t kRuns = 64;
};

// A run is a full record followed by compact ones, which share its type, time type and flags.
//
//   full record:     TraceRecordHeader, u32 quality if the flags say so, data
//   compact record:  TimeDeltaCode or u64 time / resolution, data
enum class TraceRecordType : std::uint8_t {
  kBreak = 0x10,  // No data, and never compact.
  kTrue = 0x20,   // No data: a compact record toggles the boolean.
  kFalse = 0x30,
  kNumber = 0x58,       // f64
  kQuantized = 0x68,    // Full: f64 quantum, f64 value. Compact: ValueDeltaCode.
  kNarrowPiece = 0x70,  // u16 piece number from 1, u16 piece count, u16 n, n bytes
  kWidePiece = 0x71,
  kBytesPiece = 0x72,
  kMark = 0x80,  // No data: a time and a quality.
};

constexpr bool IsBoolean(TraceRecordType type) {
  return type == TraceRecordType::kTrue || type == TraceRecordType::kFalse;
}

constexpr bool IsPiece(TraceRecordType type) {
  return type >= TraceRecordType::kNarrowPiece && type <= TraceRecordType::kBytesPiece;
}

// u8 type, u8 time type, u8 flags, u16 records in the run, u16 bytes in the run, u64 time.
struct TraceRecordHeader {
  static constexpr std::uint16_t kSize = 15;
  static constexpr std::uint16_t kCountsOffset = 3;

  // The flags are the low byte of the trace's TraceInfo mask.
  static constexpr std::uint8_t kStepped = 0x1;
  static constexpr std::uint8_t kHasQuality = 0x8;

  // The time type.
  static constexpr std::uint8_t kExponentMask = 0x7F;
  static constexpr std::uint8_t kAbsoluteTimes = 0x80;
};

inline constexpr std::uint16_t kPieceHeaderSize = 6;
inline constexpr std::uint16_t kMaxRecordsInRun = 100;
// The last power of ten that fits 32 bits.
inline constexpr std::uint8_t kMaxResolutionExponent = 9;

// The times of a run are multiples of this. It wraps, and may be 0, past kMaxResolutionExponent.
inline std::uint32_t ResolutionOf(std::uint8_t time_type) {
  static constexpr auto kPowersOfTen = [] {
    std::array<std::uint32_t, TraceRecordHeader::kExponentMask + 1> powers{1};
    for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
    return powers;
  }();
  return kPowersOfTen[time_type & TraceRecordHeader::kExponentMask];
}

// The server's latest value of a trace, which is not in a page yet.
struct LastValue {
  static constexpr std::uint32_t kPresent = 0x1;
  static constexpr std::uint32_t kNumber = 0x2;
  static constexpr std::uint32_t kBool = 0x4;
  static constexpr std::uint32_t kMark = 0x8;

  std::uint32_t flags = 0;  // 0 if there is none.
  std::uint64_t time = 0;
  std::uint32_t quality = 0;
  std::uint8_t recordFlags = 0;
  double value = 0;  // 0 or 1 for a boolean.
};

}  // namespace jxhist
