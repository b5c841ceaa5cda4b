#pragma once

#include <bit>

#include "jxhist/abs_time.h"

// An AbsTime as one native integer that counts steps of 2^-64 s.

namespace vq::rpx {

using Int128 = __int128_t;
using Uint128 = __uint128_t;

inline constexpr int kFractionBits = 64;
inline constexpr Uint128 kOneSecondBits = Uint128{1} << kFractionBits;

static_assert(std::endian::native == std::endian::little, "AbsTime stores its lowest word first");

// Unsigned, so that arithmetic on it wraps.
inline Uint128 ToBits(const AbsTime& time) { return std::bit_cast<Uint128>(time); }
inline Int128 ToSignedBits(const AbsTime& time) { return std::bit_cast<Int128>(time); }
inline AbsTime FromBits(Uint128 bits) { return std::bit_cast<AbsTime>(bits); }

inline Uint128 Magnitude(const AbsTime& time) {
  return time.IsNegative() ? -ToBits(time) : ToBits(time);
}

inline AbsTime FromMagnitude(Uint128 magnitude, bool negative) {
  return FromBits(negative ? -magnitude : magnitude);
}

inline Uint128 WholePart(Uint128 bits) { return bits >> kFractionBits; }
inline Uint128 FractionPart(Uint128 bits) { return bits % kOneSecondBits; }

}  // namespace vq::rpx
