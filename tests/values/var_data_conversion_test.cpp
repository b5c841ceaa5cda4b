/*
 * Checks what a VarData turns into when ChangeType gives it another tag. Most checks pass through
 * Changed, which converts a copy and confirms the new type word; NarrowText and WideText build on
 * it to read the result back as a string. The table test runs each row through both text helpers,
 * so narrow and wide output must agree.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "jxhist/abs_time.h"
#include "jxhist/var_data.h"

namespace jxhist {
namespace {

using vq::rpx::AbsTime;

// Takes its argument by value, so the caller's VarData keeps its type and can be converted again.
// The whole type word is compared, so display bits must be gone as well.
VarData Changed(VarData value, VarTag target) {
  value.ChangeType(target);
  EXPECT_EQ(value.type_word(), static_cast<std::uint32_t>(target));
  return value;
}

// The returned std::string is built while value is still alive; returning the bare pointer could
// leave it dangling.
std::string NarrowText(const VarData& source) {
  const VarData value = Changed(source, VarTag::kAnsiString);
  const char* text = "not a text";
  value.GetAnsiString(&text);
  return text;
}

std::u16string WideText(const VarData& source) {
  const VarData value = Changed(source, VarTag::kUnicodeString);
  const char16_t* text = u"not a text";
  value.GetUnicodeString(&text);
  return text;
}

// bit_cast keeps the double's bit pattern, where an ordinary cast would round 255.7 to 255.
VarData HexNumber(double number) {
  return VarData::FromBits(0x00080003, std::bit_cast<std::uint64_t>(number));
}

TEST(VarDataConversion, GivesTheSameTextNarrowAndWide) {
  // Words run from least to most significant: 1 is the whole part and 0x80000000 / 2^32 adds 0.5.
  const std::uint32_t one_and_a_half[] = {0, 0x80000000, 1, 0};
  VarData dictionary = VarData::NewDictionary();
  dictionary.SetDictionaryValue(VarData("k"), VarData("v"));
  // Hexadecimal numbers drop the fraction and are clamped to 32 bits: 255.7 gives 0xFF, -3 gives 0
  // and 1e12 gives 0xFFFFFFFF.
  const std::pair<VarData, std::string> cases[] = {
      {VarData::FromBits(VarTag::kBool, 0), "off"},
      {VarData::FromBits(VarTag::kBool, 7), "on"},
      {VarData::FromDouble(1.5), "1.5"},
      {VarData::FromDouble(1e10), "1E+10"},
      {VarData::FromDouble(0.00001), "1E-5"},
      {HexNumber(255.7), "0x000000FF"},
      {HexNumber(-3), "0x00000000"},
      {HexNumber(1e12), "0xFFFFFFFF"},
      {HexNumber(std::numeric_limits<double>::quiet_NaN()), "0x00000000"},
      {VarData::FromBits(VarTag::kInteger, 255), "0x00000000000000FF"},
      {VarData::FromBits(VarTag::kInteger, ~1ULL), "0xFFFFFFFFFFFFFFFE"},
      {VarData(one_and_a_half), "1.5"},
      {VarData(AbsTime::Maximum), "Unable to display time value"},
      {dictionary, "{k: v}"},
      {VarData("ab", 1, 2, 1), "Blob (1 x 2 x 1)"},
      {VarData::FromBits(VarTag::kDictionary), ""},
      {VarData::FromBits(VarTag::kAbsTime), ""},
      {VarData::FromBits(VarTag::kTime, 5), ""},
      {VarData(1, 2, VarData("nested")), ""},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(NarrowText(value), text);
    // Widening char by char works only because every expected text here is ASCII.
    EXPECT_EQ(WideText(value), std::u16string(text.begin(), text.end())) << text;
  }
}

TEST(VarDataConversion, ConvertsBetweenNarrowAndWideText) {
  EXPECT_EQ(NarrowText(VarData(u"温度計")), "温度計");
  EXPECT_EQ(WideText(VarData("温度計")), u"温度計");
}

TEST(VarDataConversion, ShowsAnAbsoluteTimeInLocalTimeWithMilliseconds) {
  setenv("LC_ALL", "C", 1);
  // POSIX offsets count west of UTC as positive, so -2 means two hours ahead and 01:46:40 becomes
  // 03:46:40.
  setenv("TZ", "EAST-2", 1);
  tzset();
  // 2001-09-09 01:46:40.25 UTC.
  const std::string text = NarrowText(VarData(AbsTime(0, 3082844800, 0x40000000, 0)));
  // Only the ending is compared, leaving the date format open. The fraction 0x40000000 / 2^32 is
  // 0.25, hence .250.
  EXPECT_TRUE(text.ends_with(" 03:46:40.250")) << text;
}

TEST(VarDataConversion, ConvertsToOtherTags) {
  EXPECT_EQ(Changed(HexNumber(0.5), VarTag::kBool).payload(), 1U);
  EXPECT_EQ(Changed(VarData("12"), VarTag::kNumber).ToDouble(), 12.0);
  EXPECT_EQ(Changed(VarData(), VarTag::kNumber).ToDouble(), 0.0);

  const VarData number = VarData::FromDouble(-1.5);
  // Two's complement of -1.5: the upper words hold -2 and the fraction adds 0.5.
  const std::uint32_t words[] = {0, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
  EXPECT_EQ(Changed(number, VarTag::kAbsTime).Compare(VarData(0x100F, words)), 0);
  EXPECT_EQ(Changed(number, VarTag::kAbsTimeNumber).Compare(VarData(words)), 0);
  // A number is not carried into a container: the dictionary has no entries and the blob has no
  // bytes.
  EXPECT_EQ(Changed(number, VarTag::kDictionary).Compare(VarData::NewDictionary()), 0);
  EXPECT_EQ(Changed(number, VarTag::kBlob).Compare(VarData("", 0, 0, 0)), 0);
  EXPECT_EQ(Changed(number, VarTag::kMarker).payload(), 0U);
  EXPECT_EQ(Changed(VarData("text"), VarTag::kVector).guts(), nullptr);
}

}  // namespace
}  // namespace jxhist
