/*
 * Does arithmetic and ordering on signed fixed-point times with 64 fraction bits. Sums,
 * differences and left shifts work directly on the 128-bit pattern and wrap on overflow. Products
 * and quotients are formed from magnitudes, and the sign is put back afterwards, so rounding is
 * symmetric around zero.
 */
#include "jxhist/abs_time.h"

#include "vq/rpx/abs_time_bits.h"

namespace vq::rpx {
namespace {

// The middle 128 bits of the 256-bit product, rounded by the bit below them.
Uint128 MultiplyMagnitudes(Uint128 a, Uint128 b) {
  const Uint128 lowest = FractionPart(a) * FractionPart(b);
  // Example: 1.5 x 1.5 adds 1 x 1.5, 0.5 x 1 and 0.25 to make 2.25. Adding half a unit before the
  // shift rounds the lowest part and cannot overflow, even for the largest fractions.
  return WholePart(a) * b + FractionPart(a) * WholePart(b) + WholePart(lowest + kOneSecondBits / 2);
}

// Long division supplies the bits below the binary point. A magnitude is at most 2^127, so twice a
// remainder always fits.
Uint128 DivideMagnitudes(Uint128 dividend, Uint128 divisor) {
  // The divisor must not be zero. For 3 / 2 this yields 1 with 1 s left over; the first doubling
  // reaches the divisor and sets the bit worth 0.5.
  Uint128 quotient = dividend / divisor;
  Uint128 remainder = dividend % divisor;
  for (int bit = 0; bit < kFractionBits; ++bit) {
    quotient <<= 1;
    remainder <<= 1;
    if (remainder >= divisor) {
      remainder -= divisor;
      quotient |= 1;
    }
  }
  return quotient;
}

}  // namespace

std::strong_ordering AbsTime::operator<=>(const AbsTime& other) const {
  // A comparison of unsigned bits would sort negative times after positive ones.
  return ToSignedBits(*this) <=> ToSignedBits(other);
}

AbsTime& AbsTime::operator+=(const AbsTime& other) {
  return *this = FromBits(ToBits(*this) + ToBits(other));
}

AbsTime& AbsTime::operator-=(const AbsTime& other) { return *this = *this - other; }

AbsTime AbsTime::operator-(const AbsTime& other) const {
  return FromBits(ToBits(*this) - ToBits(other));
}

AbsTime& AbsTime::operator*=(const AbsTime& other) {
  return *this = FromMagnitude(MultiplyMagnitudes(Magnitude(*this), Magnitude(other)),
                               IsNegative() != other.IsNegative());
}

AbsTime& AbsTime::operator/=(const AbsTime& divisor) {
  return *this = FromMagnitude(DivideMagnitudes(Magnitude(*this), Magnitude(divisor)),
                               IsNegative() != divisor.IsNegative());
}

AbsTime AbsTime::operator%(const AbsTime& divisor) const {
  const Uint128 quotient = DivideMagnitudes(Magnitude(*this), Magnitude(divisor));
  return FromMagnitude(Magnitude(*this) - MultiplyMagnitudes(quotient, Magnitude(divisor)),
                       IsNegative());
}

AbsTime AbsTime::operator<<(unsigned bits) const { return FromBits(ToBits(*this) << bits); }

AbsTime& AbsTime::Shift(int bits, bool arithmetic) {
  // Negative counts shift right. The arithmetic form copies the sign, so -1 s shifted by -1 is
  // -0.5 s; the logical form fills with zeros. The distance must stay below 128.
  if (bits >= 0) return *this = *this << static_cast<unsigned>(bits);
  return *this = FromBits(arithmetic ? static_cast<Uint128>(ToSignedBits(*this) >> -bits)
                                     : ToBits(*this) >> -bits);
}

}  // namespace vq::rpx
