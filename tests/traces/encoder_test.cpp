/*
 * Tests the messages that an encoder makes from logged values, byte by byte. The fixture opens an
 * encoder on a page as the server would describe it; Log feeds it values, and Take fetches the
 * next message and keeps it, so that a test can also check the positions before and after.
 * Expected messages are put together from hexadecimal parts. The last test covers the reading of
 * the server's description itself.
 */
#include "traces/page/encoder.h"

#include <gmock/gmock.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/hex.h"

namespace jxhist::test {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;

// Fields that recur, as they stand in a message.
const std::string kOne = "00 00 00 00 00 00 F0 3F";
const std::string kTwo = "00 00 00 00 00 00 00 40";
const std::string kAttr = "AA 00 00 00 00 00 00 00";
// Gives a time below 256 as 8 bytes, low byte first.
std::string Time(const char* low_byte) { return low_byte + std::string(" 00 00 00 00 00 00 00"); }

// The parts are joined and spaced anew, so their own blanks do not matter.
std::string Bytes(std::initializer_list<std::string> parts) {
  std::string all;
  for (const std::string& part : parts) all += part;
  return Hex(FromHex(all));
}

// The quantum is always filled in but counts only if the mask has kQuantum. Without it numbers are
// written in full, in runs of type 58 and not 68.
TraceInfo Info(std::uint32_t mask = 0, std::uint8_t exponent = 0) {
  return {.mask = mask | TraceInfo::kHeaderAttr | TraceInfo::kTimeType,
          .quantum = 1,
          .headerAttr = 0xAA,
          .timeType = exponent};
}

ServerPage EmptyTrace() { return {.position = {.metakey = 7}, .fresh = true, .last_value = {}}; }

// Three runs from time 0x05 to 0x10.
ServerPage OpenPage(std::uint16_t used_length = 0x100) {
  return {.position = {.metakey = 7, .first_time = 0x05, .used_length = used_length},
          .latest_time = 0x10,
          .run_count = 3,
          .last_value = {}};
}

VarData Raw(std::uint32_t size) {
  VarData value;
  value.SetRaw(std::string(size, 'x').data(), size);
  return value;
}

class EncoderTest : public testing::Test {
 protected:
  EncoderTest() { Start(Info()); }

  // The new encoder knows nothing of earlier values, but now_ keeps its setting.
  void Start(const TraceInfo& info, const ServerPage& page = EmptyTrace()) {
    encoder_ = Encoder(info);
    encoder_.Open(page);
  }

  void Log(const VarData& value, std::uint64_t time, std::uint32_t quality = 0) {
    // A failed ASSERT leaves only this helper, and the test goes on.
    ASSERT_EQ(encoder_.encodeValue(value, time, 0, quality, now_), S_OK);
  }
  void Log(double number, std::uint64_t time, std::uint32_t quality = 0) {
    Log(VarData::FromDouble(number), time, quality);
  }

  // The next message without its prefix; empty if there is none.
  std::string Take() {
    message_ = encoder_.TakePageMessage(now_).value_or(PageMessage{});
    return message_.bytes.Size() == 0 ? "" : Hex(Body());
  }
  // The span points into message_, so the next Take makes it stale.
  ByteSpan Body() const { return message_.bytes.Bytes().subspan(PageMessage::kPrefixSize); }

  // The used lengths of the pages in the next message, which has only new pages.
  std::vector<std::size_t> TakePageLengths() {
    Take();
    std::vector<std::size_t> lengths;
    for (ByteReader body(Body()); !body.AtEnd();) {
      // Steps over the single bytes between pages, such as 01, 02 and 05. An 81 is followed by the
      // offset and size of the page's data, and their sum is the page's used length.
      if (body.Read<std::uint8_t>() != 0x81) continue;
      const std::size_t offset = body.Read<std::uint16_t>();
      lengths.push_back(offset + body.ReadBytes(body.Read<std::uint16_t>()).size());
    }
    return lengths;
  }

  Encoder encoder_{Info()};
  // Empty unless a test sets it. While it is empty, no number is held and no tail is written.
  Encoder::Now now_;
  PageMessage message_;
};

TEST_F(EncoderTest, BeginsAPageAndResumesItsRunInTheNextMessage) {
  EXPECT_EQ(Take(), "");
  Log(1, 0x10);
  Log(2, 0x13);
  // 81 announces one stretch of data, at offset 0x22 and 0x4D bytes long, so the page is used up
  // to 0x6F. It holds the rest of the header, with a count of 2 runs, then a break and the run of
  // numbers. The closing 05 ends the message.
  EXPECT_EQ(Take(), Bytes({"81 2200 4D00 0200", Time("10"), "0000", Time("13"), "0402", kAttr,  //
                           "10 80 04 0100 0F00", Time("10"),                                    //
                           "58 00 04 0200 2000", Time("10"), kOne, "06", kTwo, "05"}));
  EXPECT_EQ(message_.before, EmptyTrace().position);
  EXPECT_EQ(message_.after, (PagePosition{7, 0x10, 0, 0x6F}));
  EXPECT_EQ(Take(), "");

  Log(1, 0x13);
  // 84 announces four stretches: the latest time at 0x2E, the run count at 0x22, the count and
  // size of the open run at 0x52, and the new record at 0x6F. The run grows by 9 bytes, from 0x20
  // to 0x29.
  EXPECT_EQ(Take(), Bytes({"84 2E00 0800", Time("13"), "2200 0200 0200 5200 0400 0300 2900",  //
                           "6F00 0900 00", kOne, "05"}));
  EXPECT_EQ(message_.before.used_length, 0x6F);
}

// With exponent 1 times are in units of 10, so 19 is written as 10, and 30 follows as a delta of 2
// units, code 04. The number 3.4 is two steps of 1 above 1, code 84.
TEST_F(EncoderTest, WritesEachKindFullAndCompact) {
  Start(Info(TraceInfo::kQuantum, 1));
  Log(1, 19);
  Log(3.4, 30);
  // Any bits but 0 mean on. A compact bool can only flip the value, so the second off needs a run
  // of its own.
  for (const int bit : {1, 0, 0}) Log(VarData::FromBits(VarTag::kBool, bit != 0 ? 9 : 0), 40);
  Log(VarData("a"), 50);
  Log(VarData(""), 60);
  Log(VarData(u"\u0100"), 70, 5);
  EXPECT_THAT(Take(), EndsWith(Bytes({"68 01 06 0200 2100", Time("0A"), kOne, kOne, "04 84",  //
                                      "20 01 06 0200 1000", Time("28"), "00",                 //
                                      "30 01 06 0100 0F00", Time("28"),                       //
                                      "70 01 06 0200 1F00", Time("32"), "0100 0100 0300 086100",
                                      "02 0100 0100 0000",  //
                                      "71 01 0E 0100 1E00", Time("46"),
                                      "05000000 0100 0100 0500 1200010000 05"})));
}

// The first run is full with 100 records, 0x64, so the last value begins another. The time in a
// run's header is 20, 0x14, while the absolute time in a compact record is in units of 10, thus 2.
TEST_F(EncoderTest, WritesAbsoluteTimesInUnitsAndEndsARunAtAHundredRecords) {
  Start(Info(TraceInfo::kAbsoluteTimes, 1));
  for (int i = 0; i < 101; ++i) Log(1, 20);
  const std::string body = Take();
  EXPECT_THAT(body, HasSubstr(Bytes({"58 81 04 6400 4706", Time("14"), kOne, Time("02"), kOne})));
  EXPECT_THAT(body, EndsWith(Bytes({"58 81 04 0100 1700", Time("14"), kOne, "05"})));
}

// Readers carry the quality over from the run before, and this encoder cannot know what that run
// stated. So even a quality of 0 is written out, with flag 08. The two new runs, a break and the
// number, raise the run count from 3 to 5.
TEST_F(EncoderTest, StatesTheQualityInAPageThatAnotherLoggerBegan) {
  Start(Info(), OpenPage());
  Log(2, 0x20);
  EXPECT_EQ(Take(), Bytes({"83 2E00 0800", Time("20"), "2200 0200 0500 0001 2A00",  //
                           "10 80 04 0100 0F00", Time("20"),                        //
                           "58 00 0C 0100 1B00", Time("20"), "00000000", kTwo, "05"}));
}

// The 6 bytes left are too few for the break of 15. The latest time, 0x10, and the run count, 3,
// stay as they were, and the data go to a new page after the 02.
TEST_F(EncoderTest, LeavesTheTimesOfAFullServerPageAlone) {
  Start(Info(), OpenPage(4090));
  Log(2, 0x20);
  EXPECT_THAT(Take(), testing::StartsWith(Bytes(
                          {"83 2E00 0800", Time("10"), "2200 0200 0300 FA0F 0000 02 81 2200"})));
}

// The new page starts with the bool at 0x18, the time of the server's last value, so that a reader
// of this page alone finds it. The number's quality is the same 5, so its run does not state it
// again.
TEST_F(EncoderTest, BeginsWithTheServersLastValueAtItsOwnTime) {
  ServerPage page = EmptyTrace();
  page.last_value = {LastValue::kPresent | LastValue::kBool, 0x18, 5, 0x05, 1};
  Start(Info(), page);
  Log(2, 0x20, 5);
  EXPECT_EQ(Take(), Bytes({"81 2200 5700 0300", Time("18"), "0000", Time("20"), "0402", kAttr,  //
                           "20 00 0D 0100 1300", Time("18"), "05000000",                        //
                           "10 80 04 0100 0F00", Time("20"),                                    //
                           "58 00 04 0100 1700", Time("20"), kTwo, "05"}));
}

// 0x05 lies before the page's latest time, 0x10, so the value cannot join that page. A leading 01
// starts the new block, and the metakey goes up by one. The old and new pages all begin at 0x05,
// and the sequence rises from 0 to 0x40 and then to 0x80.
TEST_F(EncoderTest, StartsAMetaBlockWithOneBreakWhenTimeGoesBack) {
  const std::string records = Bytes({"0402", kAttr, "10 80 04 0100 0F00", Time("05"),  //
                                     "58 00 04 0100 1700", Time("05"), kOne, "05"});
  ServerPage page = OpenPage();
  page.last_value = {.flags = LastValue::kPresent, .time = 0x18};  // Of no kind: not rewritten.
  Start(Info(), page);
  Log(1, 0x05);
  EXPECT_EQ(Take(), Bytes({"01 81 2200 4400 0200", Time("05"), "4000", Time("05"), records}));
  EXPECT_EQ(message_.after.metakey, 8U);

  Log(1, 0x06);
  Log(1, 0x05);
  EXPECT_THAT(Take(), EndsWith(Bytes({"02", kOne, "01 81 2200 4400 0200", Time("05"), "8000",
                                      Time("05"), records})));
  EXPECT_EQ(message_.after.metakey, 9U);
}

// Before a new number the old one is written again at the time up to which it held. The 1 is
// repeated at 0x12, the time of now_, and the 2 at 0x30, since now_ is then past the next value.
// At 0x40 the explicit 0x31 is taken instead of now_. The marker adds just a last copy of the 2,
// at 0x44.
TEST_F(EncoderTest, HoldsANumberUntilNowButNotPastTheNextValue) {
  Log(1, 0x10);
  now_ = 0x12;
  Log(2, 0x20);
  now_ = 0x99;
  Log(1, 0x30);
  ASSERT_EQ(encoder_.encodeValue(VarData::FromDouble(2), 0x40, 0x31, 0, now_), S_OK);
  Log(VarData::FromBits(VarTag::kMarker), 0x44);
  EXPECT_THAT(Take(), EndsWith(Bytes({Time("10"), kOne, "04", kOne, "1C", kTwo, "20", kTwo, "00",
                                      kOne, "02", kOne, "1E", kTwo, "08", kTwo, "05"})));
}

// The held copy of 1 at 0x18 gets a run of its own, still with the quantum 1 under which it was
// logged. The new quantum, 2, applies from the number at 0x20 on.
TEST_F(EncoderTest, ANewRunFollowsTheHoldAfterNewAttributes) {
  Start(Info(TraceInfo::kQuantum));
  Log(1, 0x10);
  TraceInfo info = Info(TraceInfo::kQuantum);
  info.quantum = 2;
  encoder_.copyAttributes(info);
  ASSERT_EQ(encoder_.encodeValue(VarData::FromDouble(2), 0x20, 0x18, 0, {}), S_OK);
  EXPECT_THAT(Take(), EndsWith(Bytes({"68 00 06 0100 1F00", Time("18"), kOne, kOne,  //
                                      "68 00 06 0100 1F00", Time("20"), kTwo, kTwo, "05"})));
}

TEST_F(EncoderTest, EndsASteppedTextWithAMarkAndGoesOnWithABreak) {
  Start(Info(TraceInfo::kStepped));
  Log(VarData("a"), 0x10);
  Log(VarData::FromBits(VarTag::kMarker), 0x20);
  Log(1, 0x30);
  EXPECT_THAT(Take(), HasSubstr(Bytes({"08 61 00 80 00 05 0100 0F00", Time("20"),  //
                                       "10 80 05 0100 0F00", Time("30"), "58"})));
}

// The pieces have 3988, 4011 and 2001 bytes, 10000 in all. A full page of 4096 has 64 for the
// header, 21 for the headers of the run and the piece, and 4011 for data.
TEST_F(EncoderTest, CutsLongValuesSoThatNoPageOverflows) {
  Log(Raw(10000), 0x10);
  EXPECT_THAT(TakePageLengths(), ElementsAre(4088, 4096, 64 + 21 + 2001));
  EXPECT_EQ(message_.after.sequence, 128);

  Start(Info());
  // A quality takes 4 more bytes in each page, so the second piece shrinks to 4007 and the last
  // one grows to 2005.
  Log(Raw(10000), 0x10, 5);
  EXPECT_THAT(TakePageLengths(), ElementsAre(4092, 4096, 64 + 25 + 2005));

  Start(Info());
  Log(1, 0x20);
  // The time goes back, so a new block begins with a break. The value would fit a page whole but
  // not behind the break, so it is not cut: the break stays alone in a page of 64 + 15 bytes.
  Log(Raw(4011), 0x10);
  EXPECT_THAT(TakePageLengths(), ElementsAre(102, 79, 4096));
}

TEST_F(EncoderTest, TailsConfirmTheLastValueAndClosingStoresIt) {
  Start(Info(TraceInfo::kQuantum, 1));
  Log(1, 10, 5);
  Log(2.2, 20, 5);
  now_ = 0x21;
  // The tail after the records gives the time of now_, the quality and the last value as stored, 2
  // and not 2.2. It is not repeated while now_ stands still, and it takes no room in the page, so
  // the position below does not change.
  EXPECT_THAT(Take(), EndsWith(Bytes({"02 82 03 06", Time("21"), "05000000", kTwo})));
  EXPECT_EQ(Take(), "");

  now_ = 0x2F;
  EXPECT_EQ(Take(), Bytes({"03 06", Time("2F"), "05000000", kTwo}));
  EXPECT_EQ(message_.before, message_.after);
  encoder_.LogClosingRecord();
  // The closing record stores the last value again at 0x28, which is 0x2F, or 47, rounded down to
  // 40. It is 2 units after 20, code 04, with no step, code 80.
  EXPECT_THAT(Take(), testing::AllOf(testing::StartsWith(Bytes({"84 2E00 0800", Time("28")})),
                                     EndsWith("04 80 05")));

  Log(VarData::FromBits(VarTag::kBool, 1), 50);
  now_ = 0x40;
  EXPECT_THAT(Take(), EndsWith(Bytes({"04 06", Time("40"), "00000000 FF"})));
  Log(Raw(1), 70);
  now_ = 0x50;
  // 78 is the one byte of the raw value, an x. The tail begins with the 06 after it and holds no
  // value.
  EXPECT_THAT(Take(), EndsWith(Bytes({"78 06 06", Time("50"), "00000000"})));
}

TEST_F(EncoderTest, AResetLeavesABreakAndNothingOfWhatWasDropped) {
  Log(1, 0x10);
  Take();
  Log(1, 0x20);
  encoder_.Reset(OpenPage());
  now_ = 0x28;
  Log(2, 0x30);
  // Without this, Take would add a tail to the message.
  now_.reset();
  // The break stands at 0x20, the time of the dropped value. No copy of that value is held until
  // 0x28, and the quality is stated anew.
  EXPECT_EQ(Take(), Bytes({"83 2E00 0800", Time("30"), "2200 0200 0500 0001 2A00",  //
                           "10 80 04 0100 0F00", Time("20"),                        //
                           "58 00 0C 0100 1B00", Time("30"), "00000000", kTwo, "05"}));
  EXPECT_EQ(message_.before, OpenPage().position);
}

TEST_F(EncoderTest, WritesNothingForWhatItRefusesOrWhatIsEmpty) {
  Start(Info(0, 9));
  // With exponent 9 the unit is 10^9, so this time rounds down to 0. The same time plus one is
  // accepted below.
  EXPECT_EQ(encoder_.encodeValue(VarData::FromDouble(1), 999'999'999, 0, 0, {}), ZELTO_E_ZERO_TIME);
  const VarData too_long(std::string(std::size_t{1} << 27, 'x').c_str());
  for (const VarData& value : {VarData(), VarData::FromBits(VarTag::kInteger), too_long}) {
    EXPECT_EQ(encoder_.encodeValue(value, 1'000'000'000, 0, 0, {}), E_INVALIDARG);
  }
  // A raw value without data, and a marker with nothing before it, are accepted but leave no
  // bytes.
  for (const VarTag tag : {VarTag::kRaw, VarTag::kMarker}) {
    Log(VarData::FromBits(tag), 1'000'000'000);
  }
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(Encoder::CheckInfo(Info(0, 9)), S_OK);
  EXPECT_EQ(Encoder::CheckInfo(Info(0, 10)), E_INVALIDARG);
}

HRESULT ReadServerPage(std::initializer_list<std::string> parts, ServerPage* page) {
  const auto bytes = FromHex(Bytes(parts));
  ByteReader reply(bytes);
  return ServerPage::Read(reply, page);
}

TEST(ServerPage, ReadsTheFieldsThatTheMaskAnnounces) {
  // In order: latest time, metakey, used length, run count, first time and sequence.
  const std::string open = Bytes({Time("10"), "07000000 0001 0300", Time("05"), "4000"});
  ServerPage page;
  ASSERT_EQ(ReadServerPage({"3F060000", open, "05", Time("18"), "09000000", kTwo}, &page), S_OK);
  EXPECT_EQ(page.position, (PagePosition{7, 5, 64, 0x100}));
  EXPECT_FALSE(page.fresh);
  EXPECT_THAT(page.last_value, testing::FieldsAre(0x3, 0x18, 9, 5, 2));

  // The mask announces no number here, so the last value is present but of no kind.
  ASSERT_EQ(ReadServerPage({"3F0E0000", open, "05", Time("18"), "09000000"}, &page), S_OK);
  EXPECT_EQ(page.last_value.flags, LastValue::kPresent);
  ASSERT_EQ(ReadServerPage({"3F120000", open, "05", Time("0F"), "09000000"}, &page), S_OK);
  EXPECT_EQ(page.last_value.flags, 0U);

  // This reply has neither used length nor run count. The page is then fresh, with a used length
  // of 0.
  ASSERT_EQ(ReadServerPage({"C3010000", Time("10"), "07000000", Time("05"), "8000"}, &page), S_OK);
  EXPECT_EQ(page.position, (PagePosition{7, 5, 128, 0}));
  EXPECT_TRUE(page.fresh);

  // The first mask lacks fields that a page needs. The second announces a last value, but the
  // reply ends before it.
  EXPECT_EQ(ReadServerPage({"03060000", open}, &page), ZELTO_E_INCOMPLETE_REPLY);
  EXPECT_EQ(ReadServerPage({"3F060000", open}, &page), ZELTO_E_BAD_REPLY);
}

}  // namespace
}  // namespace jxhist::test
