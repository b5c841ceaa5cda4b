/*
 * Checks the binary form of VarData in both directions. A value starts with a 4-byte little-endian
 * type word, followed by a fixed payload or by counts and contents, and containers hold further
 * values in the same form. The compact form shortens some values: an empty one takes 4 bytes
 * instead of 12. Forms supplies pairs of value and bytes to the round-trip and truncation tests.
 * Serialize and Deserialize move a cursor, while DeserializeFrom reports the bytes used.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jxhist/var_data.h"
#include "support/hex.h"
#include "values/message_buffer.h"
#include "vq/rpx/exception/exception.h"

namespace jxhist {
namespace {

using test::FromHex;
using test::Hex;
using vq::rpx::exception::BufferOverflow;
using vq::rpx::exception::DeserializationError;

constexpr bool kFull = false;
constexpr bool kCompact = true;

std::string Written(const VarData& value, bool compact = kFull) {
  MessageBuffer buffer;
  value.SerializeTo(buffer, compact);
  return Hex(buffer);
}

// Expects the whole input to be used, so left-over bytes fail the test, although DeserializeFrom
// itself accepts them.
VarData Read(const std::vector<std::uint8_t>& bytes, bool compact = kFull) {
  const auto size = static_cast<std::uint32_t>(bytes.size());
  std::uint32_t used = 0;
  VarData value = VarData::DeserializeFrom(bytes.data(), size, &used, compact);
  EXPECT_EQ(used, size);
  return value;
}

struct Form {
  VarData value;
  std::string hex;
  bool compact = kFull;
};

std::vector<Form> Forms() {
  const VarData yes = VarData::FromBits(VarTag::kBool, 1);
  const std::uint32_t words[] = {1, 2, 3, 4};
  VarData raw;
  // The length is given, so the zero inside the data is kept.
  raw.SetRaw("a\0b", 3);
  VarData dictionary = VarData::NewDictionary();
  dictionary.SetDictionaryValue(VarData("k"), yes);
  VarData vector;
  // Setting element 1 first creates an empty element 0, which appears in the bytes below in front
  // of the bool.
  vector.SetVectorElement(1, yes);
  return {
      {VarData(), "01 00 00 00 00 00 00 00 00 00 00 00"},
      {VarData::FromBits(VarTag::kNoValue, 7), "00 00 00 00 07 00 00 00 00 00 00 00"},
      {VarData::FromBits(VarTag::kNoValue2), "0B 00 00 00", kCompact},
      {VarData::FromBits(VarTag::kMarker, 7), "08 00 00 00", kCompact},
      {yes, "02 00 00 00 01"},
      {VarData::FromDouble(1.0), "03 00 00 00 00 00 00 00 00 00 F0 3F"},
      {VarData::FromBits(0x00080003, 0), "03 00 08 00 00 00 00 00 00 00 00 00"},
      {VarData::FromBits(VarTag::kTime, 5), "04 00 00 00 05 00 00 00 00 00 00 00", kCompact},
      {VarData::FromBits(VarTag::kInteger, ~1ULL), "11 00 00 00 FE FF FF FF FF FF FF FF"},
      {VarData::FromBits(VarTag::kWord, 0x200000001), "0D 00 00 00 01 00 00 00 02 00 00 00"},
      {VarData::FromBits(VarTag::kWord, 1), "0D 00 00 00 01 00 00 00", kCompact},
      {VarData("ab"), "05 10 00 00 02 00 00 00 61 62"},
      {VarData(""), "05 10 00 00 00 00 00 00"},
      {VarData(u"a\u20AC"), "06 10 00 00 02 00 00 00 61 00 AC 20"},
      {raw, "09 10 00 00 03 00 00 00 61 00 62"},
      {VarData(1, 2, yes), "0A 10 00 00 01 00 02 00 02 00 00 00 01"},
      {VarData::NewDictionary(), "0C 10 00 00 00 00 00 00"},
      {dictionary, "0C 10 00 00 01 00 00 00 05 10 00 00 01 00 00 00 6B 02 00 00 00 01"},
      {VarData("ab", 1, 2, 1), "0E 10 00 00 01 00 00 00 02 00 00 00 01 00 00 00 61 62"},
      {VarData("", ~0U, ~0U, 0), "0E 10 00 00 FF FF FF FF FF FF FF FF 00 00 00 00"},
      {VarData(0x0001100F, words), "0F 10 01 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00"},
      {VarData(words), "10 10 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00"},
      {VarData::FromBits(VarTag::kVector), "07 30 00 00 00 00 00 00"},
      {vector, "07 30 00 00 02 00 00 00 01 00 00 00 02 00 00 00 01", kCompact},
  };
}

TEST(VarDataBinary, WritesAndReadsEveryTag) {
  for (const auto& [value, hex, compact] : Forms()) {
    SCOPED_TRACE(hex);
    EXPECT_EQ(Written(value, compact), hex);
    const VarData read = Read(FromHex(hex), compact);
    EXPECT_EQ(read.Compare(value), 0);
    // Writing the result again also covers differences that Compare might not report.
    EXPECT_EQ(Written(read, compact), hex);
  }
}

TEST(VarDataBinary, ACutValueChangesNeitherTargetNorCursor) {
  for (const Form& form : Forms()) {
    SCOPED_TRACE(form.hex);
    // Removes one byte at a time until nothing is left, so the input ends once at every place
    // inside and between fields. With cursor and target untouched, a caller can try again with
    // more data.
    for (auto bytes = FromHex(form.hex); !bytes.empty();) {
      bytes.pop_back();
      const std::uint8_t* cursor = bytes.data();
      VarData target("kept");
      EXPECT_THROW(target.Deserialize(&cursor, cursor + bytes.size(), form.compact),
                   DeserializationError);
      EXPECT_EQ(cursor, bytes.data());
      EXPECT_EQ(target.Compare(VarData("kept")), 0);
    }
  }
}

TEST(VarDataBinary, WritesValuesWithoutStorageOrWithoutAForm) {
  // FromBits gives these types no storage, so the first five are written with empty contents and
  // without the 9. The last one has no form of its own and becomes an empty value that keeps its
  // payload.
  const std::pair<std::uint32_t, std::string> cases[] = {
      {0x1009, "09 10 00 00 00 00 00 00"},
      {0x100A, "0A 10 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00"},
      {0x100C, "0C 10 00 00 00 00 00 00"},
      {0x100E, "0E 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {0x100F, "0F 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {0x80005, "01 00 00 00 09 00 00 00 00 00 00 00"},
  };
  for (const auto& [type_word, hex] : cases) {
    EXPECT_EQ(Written(VarData::FromBits(type_word, 9)), hex);
  }
  EXPECT_EQ(Written(VarData::FromBits(5, 9), kCompact), "01 00 00 00");
}

TEST(VarDataBinary, NeverWritesTheAddressOfAStorageObject) {
  // An application can make such a value, as the layout is public.
  VarData value("text");
  *reinterpret_cast<std::uint32_t*>(&value) = 0x1007;
  EXPECT_EQ(Written(value), "01 00 00 00 00 00 00 00 00 00 00 00");
}

TEST(VarDataBinary, NormalisesWhatItReads) {
  // A bool of 7 becomes 1. The text below is cut at its zero, from three characters to one, and
  // loses the 08 in its type word.
  EXPECT_EQ(Written(Read(FromHex("02 00 00 00 07"))), "02 00 00 00 01");
  EXPECT_EQ(Written(Read(FromHex("05 10 08 00 03 00 00 00 61 00 62"))),
            "05 10 00 00 01 00 00 00 61");
}

TEST(VarDataBinary, RefusesUnknownTagsAndImpossibleCounts) {
  // A count used unchecked would let a few bytes ask for gigabytes. In the 06100000 row,
  // 0x80000000 characters of two bytes would also wrap to zero in 32 bits.
  for (const char* hex : {
           "05000000 00000000 00000000", "07100000 00000000 00000000", "05100000 FFFFFFFF 61",
           "06100000 00000080 6100", "09100000 FFFFFFFF 61",
           "0C100000 FFFFFFFF 0200000001 0200000001", "07300000 FFFFFFFF 0200000001",
           "0E100000 00000080 00000080 04000000",  // The product wraps to zero.
       }) {
    const auto bytes = FromHex(hex);
    const auto size = static_cast<std::uint32_t>(bytes.size());
    // Starts at 1 to show that a failure sets it to 0.
    std::uint32_t used = 1;
    EXPECT_THROW(VarData::DeserializeFrom(bytes.data(), size, &used, kFull),
                 DeserializationErrorException)
        << hex;
    EXPECT_EQ(used, 0U);
  }
}

TEST(VarDataBinary, LimitsNesting) {
  // Each prefix opens a container for one more value; the dictionary's includes the key. 64 levels
  // around the innermost bool are accepted and 65 refused. Without a limit, short input could nest
  // deeply enough to exhaust the stack of a recursive reader.
  for (const char* container :
       {"07300000 01000000", "0A100000 01000100", "0C100000 01000000 0200000001"}) {
    const auto nested = [container](int levels) {
      std::string hex;
      for (int i = 0; i < levels; ++i) hex += container;
      return FromHex(hex + "0200000001");
    };
    EXPECT_EQ(Written(Read(nested(64))), Hex(nested(64)));
    EXPECT_THROW(Read(nested(65)), DeserializationErrorException);
  }
}

TEST(VarDataBinary, CursorsMoveByOneValueAndStopAtTheEnd) {
  // A text of two characters takes 4 + 4 + 2 = 10 bytes, so 19 bytes hold one and leave 9, one too
  // few for the second. The failed write must not touch the cursor or the bytes that are left.
  std::vector<std::uint8_t> bytes(19);
  std::uint8_t* const end = bytes.data() + bytes.size();
  std::uint8_t* out = bytes.data();
  VarData("ab").Serialize(&out, end, kFull);
  EXPECT_THROW(VarData("cd").Serialize(&out, end, kFull), BufferOverflow);
  EXPECT_EQ(end - out, 9);
  EXPECT_EQ(Hex(bytes), "05 10 00 00 02 00 00 00 61 62 00 00 00 00 00 00 00 00 00");

  std::uint32_t used = 0;
  VarData::DeserializeFrom(bytes.data(), 19, &used, kFull);
  EXPECT_EQ(used, 10U);

  const std::uint8_t* in = bytes.data();
  // Takes 16 bytes as four 32-bit words. The third covers bytes 8 to 11, 61 62 00 00, hence
  // 0x6261. Three bytes remain, so the next read fails and leaves the cursor in place.
  EXPECT_EQ(VarData::ReadAbsTimeParts(&in, end)[2], 0x6261U);
  EXPECT_THROW(VarData::ReadAbsTimeParts(&in, end), DeserializationError);
  EXPECT_EQ(end - in, 3);
}

}  // namespace
}  // namespace jxhist
