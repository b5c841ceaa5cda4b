/*
 * Checks a copy-on-write byte buffer and the two helpers that work on its bytes. ByteWriter
 * appends and patches little-endian fields; ByteReader takes fields out again and remembers a
 * failure. Copies of a MessageBuffer share storage until one of them is changed.
 */
#include "values/message_buffer.h"

#include <gtest/gtest.h>

#include "support/hex.h"
#include "values/byte_reader.h"
#include "values/byte_writer.h"

namespace jxhist {
namespace {

using test::FromHex;
using test::Hex;

TEST(MessageBuffer, GrowsWithAMarginOnlyWhenAppending) {
  const std::vector<std::uint8_t> bytes(2000);
  MessageBuffer buffer;
  buffer.Append(bytes.data(), 0);
  EXPECT_EQ(buffer.Data(), nullptr);
  buffer.Append(bytes.data(), 1);
  // Append reserves a margin: 1 + 128 = 129, then 1201 + 128 = 1329. At 2100 bytes the margin is a
  // tenth of the size, 210. Grow adds none: 1201 + 799 = 2000.
  EXPECT_EQ(buffer.Capacity(), 129U);
  buffer.Append(bytes.data(), 1200);
  EXPECT_EQ(buffer.Capacity(), 1329U);
  buffer.Grow(799);
  EXPECT_EQ(buffer.Capacity(), 2000U);
  buffer.Append(bytes.data(), 100);
  EXPECT_EQ(buffer.Capacity(), 2310U);
  buffer.Clear();
  EXPECT_EQ(buffer.Capacity(), 2310U);
}

TEST(MessageBuffer, CopiesShareTheirBytesUntilOneIsChanged) {
  const MessageBuffer first(FromHex("01 02 03"));
  const struct {
    void (*change)(MessageBuffer&);
    const char* result;
  } cases[] = {
      {[](MessageBuffer& b) { b.Append("\x04", 1); }, "01 02 03 04"},
      {[](MessageBuffer& b) { b.WriteAt(1, "\x09", 1); }, "01 09 03"},
      {[](MessageBuffer& b) { b.Grow(1)[0] = 7; }, "01 02 03 07"},
      {[](MessageBuffer& b) { b.Shrink(2); }, "01"},
      {[](MessageBuffer& b) { b.Clear(); }, ""},
  };
  for (const auto& c : cases) {
    MessageBuffer copy = first;
    // There is already room for three bytes, so Reserve must not detach the copy; the change below
    // does.
    copy.Reserve(3);
    EXPECT_EQ(copy.Data(), first.Data());
    c.change(copy);
    EXPECT_EQ(Hex(copy), c.result);
    EXPECT_EQ(Hex(first), "01 02 03");
  }
}

TEST(ByteWriter, WritesAndPatchesLittleEndianFields) {
  MessageBuffer buffer;
  ByteWriter writer(buffer);
  writer.Write<std::uint16_t>(0).Write<std::int32_t>(-2).Write(1.0);
  // Patch overwrites bytes already written, so a field at the front can be filled in once later
  // fields are known.
  writer.Patch<std::uint16_t>(0, 0x0102);
  EXPECT_EQ(Hex(buffer), "02 01 FE FF FF FF 00 00 00 00 00 00 F0 3F");
}

TEST(ByteReader, StaysFailedAfterAReadPastTheEnd) {
  const auto bytes = FromHex("02 01 AA BB");
  ByteReader reader(bytes);
  EXPECT_EQ(reader.Read<std::uint16_t>(), 0x0102);
  EXPECT_TRUE(reader.ok());
  // Two bytes are left where four are needed, so the read gives 0 and fails the reader. Seek does
  // not undo that, so a caller can check ok() once after a run of reads.
  EXPECT_EQ(reader.Read<std::uint32_t>(), 0U);
  reader.Seek(0);
  EXPECT_EQ(reader.Read<std::uint8_t>(), 0);
  EXPECT_FALSE(reader.ok());
}

TEST(ByteReader, RefusesACountThatTheRestCannotHold) {
  const auto bytes = FromHex("02 00 00 00 00");
  // The argument is the size of one item. After the count byte 2, four bytes remain: two items of
  // 2 bytes fit, but two of 3 bytes would need 6.
  EXPECT_EQ(ByteReader(bytes).ReadCount<std::uint8_t>(2), 2);
  ByteReader reader(bytes);
  EXPECT_EQ(reader.ReadCount<std::uint8_t>(3), 0);
  EXPECT_FALSE(reader.ok());
}

}  // namespace
}  // namespace jxhist
