/*
 * Feeds raw images to the reader and checks that it accepts exactly the sound ones. Valid images
 * must be written back byte for byte, and they also serve as the seeds for damaged ones. Invalid
 * images must fail without leaving any of the value's former content. Further tests bound the
 * depth of nesting and the cost of images that claim far more than they hold, and call the
 * measuring functions directly.
 */
#include <sys/resource.h>

#include <vector>

#include "VQComponents/vqcom/flexdata/flex_measure.h"
#include "flexdata/flex_support.h"

namespace jxhist::test {
namespace {

std::string Repeated(std::string_view text, int count) {
  std::string all;
  while (count-- > 0) all += text;
  return all;
}

// Shared by two tests: each image has to come back unchanged when written, and each is also read
// again with every one of its bits flipped in turn.
const std::string kValidImages[] = {
    std::string(kLogIdImage),
    "08000000 0101 05 00",
    "06000000 0000",
    "06000000 000c",                                                 // An unknown type has no data.
    "0a000000 0180 0101 0500",                                       // A flag entry.
    "0e000000 000b 01000000 01020304",                               // A string of 4-byte units.
    "16000000 0008 0100 06000000 0101 03000000 010203 00",           // Array bytes are packed,
    "1a000000 0008 0100 06000000 0009 01000000 03000000 616263 00",  // and strings padded.
    WithLength("0108 0300" + Repeated("06000000 0101", 3) + "0100 0200 0300"),
    WithLength("0008 0100 14000000 0108 0200 06000000 0101 06000000 000a 01000000 0500 01000000 "
               "4100"),
    WithLength("0008 1000 06000000 0003" + Repeated("ffffffff", 15) + "00000000"),
    "0e000000 0209 08000000 0002 0100",
    "0c000000 0309 06000000 0003",
};

TEST(FlexImage, ValidImagesComeBackAsTheyWereRead) {
  for (const std::string& image : kValidImages) EXPECT_TRUE(HasImage(*Flex(image), image));
}

TEST(FlexImage, AnInvalidImageLeavesTheResetValue) {
  // Several cases aim at arithmetic. Four dimensions of 65,536 multiply to 2^64, which is 0 in 64
  // bits. A string of 2^31 two-byte units takes 2^32 bytes, which is 0 in 32 bits. 2^28 elements
  // are one more than the count that a later test reads with success.
  const std::pair<const char*, std::string> cases[] = {
      {"nothing", ""},
      {"only a length", "04000000"},
      {"odd length", "05000000 00"},
      {"stream ends early", "0a000000 0003 0700"},
      {"bytes left over", "0a000000 0101 0500 0000"},
      {"data missing", "08000000 0003 0700"},
      {"no type entry", "06000000 0180"},
      {"invalid class", "0a000000 0020 0101 0500"},
      {"wrong nested length", "0e000000 0209 0a000000 0002 0100"},
      {"17 dimensions", WithLength("0008 1100 06000000 0101" + Repeated("00000000", 17))},
      {"negative dimensions", WithLength("0008 ffff 06000000 0000")},
      {"negative cluster", WithLength("0108 ffff")},
      {"too many elements", WithLength("0008 0100 06000000 0000 00000010")},
      {"count wraps", WithLength("0008 0400 06000000 0101" + Repeated("00000100", 4))},
      {"array size wraps", WithLength("0008 0100 06000000 0006 00000008")},
      {"string size wraps", WithLength("000a 00000080")},
  };
  for (const auto& [what, image] : cases) {
    // Starts with a number and an attribute, so that anything left of them after the failed read
    // would show in the image.
    const auto value = Flex(kLogIdImage);
    EXPECT_EQ(ReadInto(*value, image), E_FAIL) << what;
    EXPECT_TRUE(HasImage(*value, "0a000000 0503 00000000")) << what;
  }
}

TEST(FlexImage, NestingEndsAt64Levels) {
  const std::pair<const char*, const char*> ways[] = {
      {"0209", ""}, {"0240", "0000"}, {"0108 0100", ""}, {"0008 0000", ""}};
  for (const auto& [before, after] : ways) {
    std::string image = WithLength("0000");
    // The innermost image is level 1 and the loop adds 63 wrappers, which makes 64 levels, the
    // deepest that is still read.
    for (int level = 2; level <= 64; ++level) image = WithLength(before + image + after);
    const auto value = Flex(image);

    CRvFlex owner(1);
    // As an attribute the value would lie one level deeper, at 65. The refusal must leave the
    // owner without a trace of the attempt.
    EXPECT_EQ(SetAttribute(owner, "deep", *value), E_FAIL);
    EXPECT_TRUE(HasImage(owner, "0a000000 0003 01000000"));
    // One more wrapper reaches level 65 by way of the reader.
    EXPECT_EQ(ReadInto(*value, WithLength(before + image + after)), E_FAIL) << before;
  }
}

TEST(FlexImage, WorkAndMemoryFollowTheBytesPresent) {
  const auto peak_kilobytes = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives the peak in kilobytes, so the difference also shows memory that was taken and
    // given back during the read.
    return usage.ru_maxrss;
  };
  const long before = peak_kilobytes();
  CRvFlex value;
  // The length field claims almost 2 GB but only two bytes follow, so the claim must not decide
  // how much is allocated.
  EXPECT_EQ(ReadInto(value, "feffff7f 0109"), E_FAIL);
  EXPECT_LT(peak_kilobytes() - before, 100'000);

  // 50,000 arrays, each of 2^28 - 1 clusters of 30,000 elements that have no data.
  const std::string cluster = WithLength("0108 3075" + Repeated("06000000 0000", 30'000));
  const std::string inner = WithLength("0008 0100" + cluster);
  const std::string image =
      WithLength("0008 0100" + inner + "50c30000" + Repeated("ffffff0f", 50'000));
  // Visiting each element would take 30,000 x (2^28 - 1) x 50,000 steps, about 4 x 10^17, so the
  // test can end only if elements without data are not walked one by one.
  ASSERT_EQ(ReadInto(value, image), S_OK);
  EXPECT_EQ(value[49'999].GetElementCount(), 0x0FFFFFFF);
}

// Every item that can be reached from `value` makes a valid image of its own.
void ExpectSoundItems(IFlexData& value) {
  CRvFlex copy;
  ASSERT_EQ(copy.CopyFrom(&value), S_OK);
  for (const auto create :
       {&IFlexData::CreateElementIterator, &IFlexData::CreateAttributeIterator}) {
    ComPtr<IFlexDataItr> item;
    // An iterator may be handed out even where there is nothing to visit, and its type is then
    // kNone.
    if (Failed((value.*create)(item.Put())) || item->GetType() == FlexType::kNone) continue;
    // Visits at most four items at each level, so that a huge count in a damaged image does not
    // prolong the test.
    for (int left = 4; left > 0; --left) {
      ExpectSoundItems(*item);
      if (Failed(item->Skip(1))) break;
    }
  }
}

TEST(FlexImage, ADamagedImageIsRefusedOrSound) {
  for (const std::string& image : kValidImages) {
    const std::vector<std::uint8_t> bytes = FromHex(image);
    for (std::size_t bit = 0; bit < bytes.size() * 8; ++bit) {
      std::vector<std::uint8_t> damaged = bytes;
      // Bit 13, for example, is in byte 1 and has the mask 0x20. The remainder is taken before the
      // shift.
      damaged[bit / 8] ^= static_cast<std::uint8_t>(1U << bit % 8);
      SCOPED_TRACE(Hex(damaged));
      CRvFlex value;
      // Refusal is a good outcome. Only an accepted image has to prove itself below.
      if (Failed(ReadInto(value, Hex(damaged)))) continue;
      ExpectSoundItems(value);
      // An accepted value must also bear editing: the attribute has to survive the change of the
      // main value and be found under another spelling.
      EXPECT_EQ(SetAttribute(value, "log id", CRvFlex(3)), S_OK);
      EXPECT_EQ(value.SetDouble(1), S_OK);
      EXPECT_EQ(I32(*Attribute(value, "Log ID")), 3);
    }
  }
}

TEST(FlexImage, MeasuresWithoutDataAndWithSpareBytes) {
  const auto cluster = FromHex(
      "0108 0400 06000000 0101 06000000 0009 06000000 0209 0e000000 0008 0200 06000000 0003");
  bool variable = false;
  // The terms follow the elements in order: 2 bytes for the U8, 4 for the string, 8 for the nested
  // value and 8 for the two dimensions of the array. Without data the full size is open, which
  // `variable` reports.
  EXPECT_EQ(FlexDataSize(cluster, std::nullopt, &variable), 2U + 4 + 8 + 8);
  EXPECT_TRUE(variable);

  auto image = FromHex("00000000 0101 0500 ffff");
  // The length field is still 0 here, so plain validation fails. This has to come before the next
  // call, which writes 8 into the field (4 + 2 + 2) and leaves the two spare bytes alone.
  EXPECT_EQ(FlexValidateImage(image, kFlexWithData), kFlexInvalid);
  EXPECT_EQ(FlexValidateImage(image, kFlexWithData | kFlexWriteLength), 8);
  EXPECT_EQ(Hex(image), "08 00 00 00 01 01 05 00 FF FF");
}

}  // namespace
}  // namespace jxhist::test
