/*
 * Checks how trace attributes are written for the server, read from its reply and merged. A
 * leading 32-bit mask says which fields follow, in a fixed order. The tests watch what happens to
 * fields without a bit, and to the name, which a reply allocates as a BSTR.
 */
#include "connection/trace_info_codec.h"

#include <gtest/gtest.h>

#include "jxhist/bstr.h"
#include "support/hex.h"

namespace jxhist {
namespace {

// Mask 0x7F7, then the server attributes 10, 20 and 40, the quantum 0.5 as a double, the header
// attribute 4, the server attribute 80, the name "abc" and the time type 7.
constexpr std::string_view kFullReply =
    "F7 07 00 00  10 00 00 00  20 00 00 00 00 00 00 00  40 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 E0 3F  04 00 00 00 00 00 00 00  80 00 00 00  18 61 62 63 00  07";

HRESULT Read(ByteSpan bytes, TraceInfo& info) {
  ByteReader reader(bytes);
  return ReadInfoReply(reader, info);
}

// The mask goes out unchanged, including the bits of server attributes whose values are not
// written. The name comes from the separate argument, "abc", and not from the info's "other".
TEST(TraceInfoCodec, AnAttributeBlockHasTheWholeMaskAndOnlyTheClientsFields) {
  const struct {
    std::uint32_t mask;
    const char* bytes;
  } cases[] = {
      {0x200, "00 02 00 00 84"},
      {0x100, "00 01 00 00 18 61 62 63 00"},
      {0x7F7, "F7 07 00 00 00 00 00 00 00 00 00 40 08 07 06 05 04 03 02 01 18 61 62 63 00 84"},
  };
  for (const auto& [mask, bytes] : cases) {
    const TraceInfo info{.mask = mask,
                         .quantum = 2,
                         .headerAttr = 0x0102030405060708,
                         .name = u"other",
                         .timeType = 0x84};
    MessageBuffer buffer;
    WriteAttributeBlock(buffer, info, u"abc");
    EXPECT_EQ(test::Hex(buffer), bytes);
  }
}

TEST(TraceInfoCodec, AReplyFillsTheFieldsThatItHas) {
  TraceInfo info;
  ASSERT_EQ(Read(test::FromHex(kFullReply), info), S_OK);
  // The caller owns the name. The info still points to the same string until the second read
  // replaces the pointer, so that read must not free it.
  const UniqueBstr name(const_cast<BSTR>(info.name));
  EXPECT_EQ(std::u16string_view(name.get(), SysStringLen(name.get())), u"abc");
  EXPECT_EQ(info.timeType, 7);

  // Mask 0x300 brings an empty name, 00 00, and time type 2. The empty name becomes null, and
  // fields without a bit keep the values of the first reply.
  ASSERT_EQ(Read(test::FromHex("00 03 00 00  00 00  02"), info), S_OK);
  EXPECT_EQ(info.mask, 0x300U);
  EXPECT_EQ(info.name, nullptr);
  EXPECT_EQ(info.timeType, 2);
  EXPECT_EQ(info.serverAttr10, 0x10U);
  EXPECT_EQ(info.serverAttr20, 0x20U);
  EXPECT_EQ(info.serverAttr40, 0x40U);
  EXPECT_EQ(info.quantum, 0.5);
  EXPECT_EQ(info.headerAttr, 4U);
  EXPECT_EQ(info.serverAttr80, 0x80U);
}

TEST(TraceInfoCodec, AShortReplyChangesNothing) {
  const auto reply = test::FromHex(kFullReply);
  for (std::size_t size = 0; size < reply.size(); ++size) {
    TraceInfo info{.mask = 1, .quantum = 3};
    EXPECT_EQ(Read(ByteSpan(reply).first(size), info), ZELTO_E_BAD_REPLY) << size;
    EXPECT_TRUE(info.mask == 1 && info.quantum == 3 && info.name == nullptr) << size;
  }
}

TEST(TraceInfoCodec, AMergeLosesNoAttribute) {
  TraceInfo info{.mask = 0x7, .quantum = 1, .headerAttr = 2};
  // 0x304 has no bit for the quantum, so 9 is ignored. The name's bit is merged, giving 0x307, but
  // its pointer is not taken over.
  MergeTraceInfo(info, {.mask = 0x304, .quantum = 9, .headerAttr = 5, .name = u"n", .timeType = 6});
  EXPECT_EQ(info.mask, 0x307U);
  EXPECT_EQ(info.quantum, 1);
  EXPECT_EQ(info.headerAttr, 5U);
  EXPECT_EQ(info.timeType, 6);
  EXPECT_EQ(info.name, nullptr);
}

}  // namespace
}  // namespace jxhist
