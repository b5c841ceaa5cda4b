#pragma once

#include <cstdint>

namespace jxhist {

// The code that starts an entry of a type descriptor. Codes that are not listed occur as well.
enum class FlexType : std::uint16_t {
  kNone = 0x0000,
  kI8 = 0x0100,
  kU8 = 0x0101,
  kBool = 0x0102,
  kI16 = 0x0200,
  kU16 = 0x0201,
  kBool16 = 0x0202,
  kI32 = 0x0300,
  kU32 = 0x0301,
  kSingle = 0x0302,
  kReset = 0x0305,  // What a failed read leaves.
  kI64 = 0x0400,
  kU64 = 0x0401,
  kDouble = 0x0402,
  kComplexSingle = 0x0403,
  kComplexDouble = 0x0501,
  kBytes32 = 0x0600,
  kArray = 0x0800,
  kCluster = 0x0801,
  kString = 0x0900,
  kBlob = 0x0901,
  kNestedValue = 0x0902,
  kNestedType = 0x0903,
  kOtherString = 0x0904,  // Built like kString.
  kWString = 0x0A00,
  kAttribute = 0x4002,
  kName = 0x4003,
};

// What a prefix entry carries: its code without the class bits.
enum class FlexPrefixKind : std::uint16_t { kAttribute = 2, kName = 3 };

}  // namespace jxhist
