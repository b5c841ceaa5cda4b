/*
 * Checks a compact text block made of a header with length and character width, the characters in
 * one or two bytes each, and a closing zero of the same width. PackedString uses the narrow form
 * if no character is above 0xFF, and the shortest header that holds the length. AppendTo and Read
 * undo each other, and a malformed block fails the ByteReader.
 */
#include "values/packed_string.h"

#include <gmock/gmock.h>

#include "support/hex.h"

namespace jxhist {
namespace {

using test::FromHex;
using test::Hex;

TEST(PackedString, TakesTheShortestFormAndReadsItBack) {
  // The header grows with the length in bytes: 31 bytes give 1 + 31 + 1 = 33, 32 give 2 + 32 + 1 =
  // 35, and 4096 give 4 + 4096 + 1 = 4101. Twenty wide characters count as 40 bytes and so take
  // the two-byte header: 2 + 40 + 2 = 44.
  const struct {
    std::u16string text;
    const char* start;
    std::size_t size;
  } cases[] = {
      {u"", "00 00", 2},
      {u"abc", "18 61 62 63 00", 5},
      {u"\xFF", "08 FF 00", 3},
      {u"a\x100", "22 61 00 00 01 00 00", 7},
      {std::u16string(31, u'a'), "F8 61", 33},
      {std::u16string(32, u'a'), "04 02 61", 35},
      {std::u16string(20, u'\x100'), "86 02 00 01", 44},
      {std::u16string(4095, u'a'), "F4 FF 61", 4098},
      {std::u16string(4096, u'a'), "0C 00 02 00 61", 4101},
      {std::u16string(5000, u'a'), "0C 71 02 00 61", 5005},
  };
  for (const auto& [text, start, size] : cases) {
    SCOPED_TRACE(start);
    const PackedString packed(text);
    MessageBuffer buffer;
    packed.AppendTo(buffer);
    EXPECT_THAT(Hex(buffer), testing::StartsWith(start));
    EXPECT_EQ(buffer.Size(), size);
    // Size is 0 for the empty text, although AppendTo writes two bytes for it.
    EXPECT_EQ(packed.Size(), text.empty() ? 0 : size);

    ByteReader reader(buffer.Bytes());
    EXPECT_EQ(PackedString::Read(reader).ToWide(), text);
    EXPECT_TRUE(reader.ok() && reader.AtEnd());
  }
}

TEST(PackedString, NarrowTextIsLatin1AndEndsAtAZero) {
  EXPECT_EQ(PackedString("\xE9").ToWide(), u"é");
  EXPECT_EQ(PackedString(u"é").ToNarrow(), "\xE9");
  EXPECT_EQ(PackedString(u"\x100").ToNarrow(), "");
  // The zero in the middle ends the text, but the whole block must be consumed, or the next read
  // would start inside it.
  const auto bytes = FromHex("18 61 00 63 00");
  ByteReader reader(bytes);
  EXPECT_EQ(PackedString::Read(reader).ToWide(), u"a");
  EXPECT_TRUE(reader.ok() && reader.AtEnd());
}

TEST(PackedString, TheFreeFunctionsUseFourBytesForTheEmptyText) {
  MessageBuffer buffer;
  EXPECT_TRUE(WritePackedString(buffer, u""));
  PackedString().AppendTo(buffer);
  EXPECT_TRUE(WritePackedString(buffer, u"a"));
  PackedString().AppendTo(buffer);
  EXPECT_EQ(Hex(buffer), "00 00 00 00 00 00 08 61 00 00 00");

  ByteReader reader(buffer.Bytes());
  // The reader must accept both empty forms: the first four zero bytes are one text, and the 00 00
  // in front of 08 is another.
  for (const char16_t* text : {u"", u"", u"a", u""}) EXPECT_EQ(ReadPackedString(reader), text);
  EXPECT_TRUE(reader.ok() && reader.AtEnd());
}

TEST(PackedString, AMalformedOrCutBlockFailsTheReader) {
  // Among these are a header cut short, a missing closing zero, a wide text with one of its two
  // zero bytes, a length far beyond the bytes that follow, and a wide text with an odd number of
  // bytes.
  for (const char* block : {"", "00", "18 61 62 63", "84", "12 00 01 00", "EC FF FF FF 61 00",
                            "3C 00 00 00 61 00", "04 00 00", "0A 61 00 00"}) {
    const auto bytes = FromHex(block);
    ByteReader reader(bytes);
    EXPECT_EQ(ReadPackedString(reader), u"") << block;
    EXPECT_FALSE(reader.ok()) << block;
  }
}

TEST(PackedString, TellsWhenATextIsTooLong) {
  // One character over the limit makes the object invalid with size 0; exactly the limit is
  // allowed.
  std::string text(PackedString::kMaxLength + 1, 'a');
  EXPECT_FALSE(PackedString(text).IsValid());
  EXPECT_EQ(PackedString(text).Size(), 0U);
  text.pop_back();
  EXPECT_TRUE(PackedString(text).IsValid());
}

}  // namespace
}  // namespace jxhist
