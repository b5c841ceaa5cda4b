/*
 * Tests the codes of variable length for time deltas and value steps: the exact bytes at the
 * limits of each length, reading them back, and the refusal of bytes that are no value code. It
 * also tests how a difference between two numbers becomes a count of steps.
 */
#include "traces/page/delta_codes.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "support/hex.h"

namespace jxhist::test {
namespace {

// Writes the number, compares the bytes, and reads them back twice. Passing the expected text
// through FromHex and Hex gives both sides the same spacing.
template <typename Code, typename Number>
void ExpectCode(Number number, const char* hex) {
  MessageBuffer buffer;
  Code::Write(ByteWriter(buffer), number);
  EXPECT_EQ(Hex(buffer), Hex(FromHex(hex))) << number;
  ByteReader reader(buffer.Bytes());
  EXPECT_EQ(Code::Read(reader), number);
  EXPECT_TRUE(reader.ok() && reader.AtEnd()) << number;

  // Read again with more bytes behind it, as a code inside a page has.
  const std::size_t size = buffer.Size();
  // A reader that took the wrong length would now find bytes to take, and so end at another
  // position or with another number.
  buffer.Append(FromHex("FF FF FF FF FF FF FF FF").data(), 8);
  ByteReader inside(buffer.Bytes());
  EXPECT_EQ(Code::Read(inside), number);
  EXPECT_EQ(inside.position(), size) << number;
}

// One byte holds 7 bits of the delta, two bytes 14, and so on. 128 is shifted by two bits and gets
// a low 1, which makes 0x0201, or 01 02. From 2^56 on, FF is followed by all 8 bytes.
TEST(DeltaCodes, TimeTakesTheShortestForm) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "00"},
      {127, "FE"},
      {128, "01 02"},
      {16384, "03 00 02"},
      {1ULL << 28, "0F 00 00 00 02"},
      {(1ULL << 56) - 1, "7F FF FF FF FF FF FF FF"},
      {1ULL << 56, "FF 00 00 00 00 00 00 00 01"},
  };
  for (const auto& [delta, hex] : cases) ExpectCode<TimeDeltaCode>(delta, hex);
}

// The steps are stored with an offset, 64 in one byte and 8192 in two, so 0 becomes 80. A stored 0
// is invalid, so one byte ends at -63 and -64 takes two.
TEST(DeltaCodes, ValueTakesTheShortestForm) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "80"},
      {63, "FE"},
      {-63, "02"},
      {64, "01 81"},
      {-64, "01 7F"},
      {8192, "03 00 81"},
      {(1 << 27) - 1, "F7 FF FF FF"},
      {1 - (1 << 27), "17 00 00 00"},
  };
  for (const auto& [steps, hex] : cases) ExpectCode<ValueDeltaCode>(steps, hex);
}

TEST(DeltaCodes, InvalidValueCodesFailTheReader) {
  // In turn: nothing at all, a stored 0 in one and in two bytes, too many low one bits, twice, and
  // a code cut short.
  for (const char* hex : {"", "00", "01 00", "0F 11 11 11 11", "FF", "07 11"}) {
    const auto bytes = FromHex(hex);
    ByteReader reader(bytes);
    ValueDeltaCode::Read(reader);
    EXPECT_FALSE(reader.ok()) << hex;
  }
}

TEST(DeltaCodes, StepsRoundAwayFromZeroAndMustBeFinite) {
  using Limits = std::numeric_limits<double>;
  // 1.25 is 2.5 steps of 0.5, which rounds to 3.
  EXPECT_EQ(ValueDeltaCode::StepsBetween(1, 2.25, 0.5), 3);
  EXPECT_EQ(ValueDeltaCode::StepsBetween(1, -0.25, 0.5), -3);
  EXPECT_EQ(ValueDeltaCode::StepsBetween(0, 134217727.4, 1), 134217727);
  // This rounds to 2^27, one more than the longest code can hold.
  EXPECT_FALSE(ValueDeltaCode::StepsBetween(0, 134217727.5, 1));
  EXPECT_FALSE(ValueDeltaCode::StepsBetween(Limits::quiet_NaN(), 1, 1));
  EXPECT_FALSE(ValueDeltaCode::StepsBetween(1, Limits::quiet_NaN(), 1));
  // One step would do, but 1e308 + 1e308 is beyond the largest double.
  EXPECT_FALSE(ValueDeltaCode::StepsBetween(1e308, 1.7e308, 1e308));
  for (const double quantum : {0.0, -1.0, Limits::infinity(), Limits::quiet_NaN()}) {
    EXPECT_FALSE(ValueDeltaCode::StepsBetween(1, 1, quantum)) << quantum;
  }
}

}  // namespace
}  // namespace jxhist::test
