/*
 * Tests the reading of trace pages on pages put together from hexadecimal runs. PageOf sets a
 * header before the runs, With then changes single bytes, and Crack turns the records read into
 * one line of text to compare. Crack also reads the page a second time in batches, so nearly every
 * test checks both ways of reading. The sample runs have rising times, from 10 to 71, so that they
 * can be joined in that order into one page.
 */
#include "traces/page/cracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "jxhist/var_data.h"
#include "support/cracker_readings.h"
#include "support/hex.h"
#include "support/ticks.h"
#include "values/time_conversion.h"

namespace jxhist::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kForever = ~std::uint64_t{0};
// Places in the page header that tests overwrite. Numbers are stored with the low byte first, so
// writing one byte here changes the low part of a wider field.
constexpr std::size_t kVersionOffset = 4;
constexpr std::size_t kFirstRunOffset = 8;
constexpr std::size_t kFlagsOffset = 16;
constexpr std::size_t kRunCountOffset = 34;
constexpr std::size_t kHeaderSize = 64;

// A page that ends with its last run, so that any read past that is one outside the allocation.
Bytes PageOf(const std::vector<std::string>& runs) {
  // Byte 4 is the version, 3, and the number at byte 8 is the offset of the first run, 0x40, which
  // is kHeaderSize. The resize fills the rest of the header with zeros.
  Bytes page = FromHex("BA DA BA EA  03 03 00 00  40 00 00 00");
  page.resize(kHeaderSize);
  page[kRunCountOffset] = static_cast<std::uint8_t>(runs.size());
  for (const std::string& run : runs) std::ranges::copy(FromHex(run), std::back_inserter(page));
  page.shrink_to_fit();
  return page;
}

Bytes With(Bytes page, std::size_t offset, std::uint8_t value) {
  page.at(offset) = value;
  return page;
}

Bytes EarlierPageOf(const std::vector<std::string>& runs) {
  // Only the version byte differs, so the caller must write the runs in the earlier layout.
  return With(PageOf(runs), kVersionOffset, 0x02);
}

void PrintValue(std::ostream& out, const TraceValueRecord& record) {
  if (record.IsPiece()) {
    // The index counts from kNarrowPiece, so the kinds for narrow, wide and raw pieces must stay
    // consecutive and in this order.
    out << "nwb"[static_cast<int>(record.kind) - static_cast<int>(TraceValueKind::kNarrowPiece)]
        << record.piece.number << '/' << record.piece.count << ':'
        << std::string(record.piece.bytes.begin(), record.piece.bytes.end());
  } else if (record.kind == TraceValueKind::kBool) {
    out << (record.number != 0 ? "on" : "off");
  } else if (record.kind == TraceValueKind::kNumber) {
    out << record.number;
  } else {
    out << (record.kind == TraceValueKind::kBreak ? "break" : "mark");
  }
}

// "1@10q5" is the value 1 at time 10, counted from `epoch`, with quality 5. The records must be
// the same whether plain numbers are read in batches or one by one.
std::string Crack(const Bytes& page, std::uint64_t start = 0, std::uint64_t end = kForever,
                  std::uint64_t epoch = 0) {
  // Both crackers must read the same page object, because Exactly compares the addresses of the
  // piece bytes too.
  const std::vector<TraceValueRecord> records = OneByOne(Cracker(page, start, end));
  EXPECT_EQ(Exactly(InBatches(Cracker(page, start, end))), Exactly(records));
  std::ostringstream out;
  out.precision(12);
  for (const TraceValueRecord& record : records) {
    if (out.tellp() > 0) out << ' ';
    PrintValue(out, record);
    out << '@' << record.time - epoch;
    if (record.quality != 0) out << 'q' << record.quality;
  }
  return out.str();
}

// Type, time type, flags, records, bytes, time; then the quality, the data and the compact records.
const std::string kBreakAt10 = "10 00 00 0100 0F00 0A00000000000000";
// The size 0x36 is 54: 15 for the header, 4 for the quality, 8 for the first number and 9 for each
// of the other three. A time code of one byte is twice the delta, so 0x14 stands for 10.
const std::string kNumbers10To30 =  // 1@10 2@20 3@20 4@30, with quality 5
    "58 00 08 0400 3600 0A00000000000000  05000000 000000000000F03F"
    "14 0000000000000040  00 0000000000000840  14 0000000000001040";
// Type 20 starts with on and type 30 with off. Each further record is a time code alone, and the
// value flips with it: on at 30, off at 40, on at 50.
const std::string kBools30To50 = "20 00 01 0300 1100 1E00000000000000  14 14";
const std::string kMarkAt60 = "80 00 00 0100 0F00 3C00000000000000";
// A piece has its number, the count of pieces and its size in two bytes each, and then its data.
// The code 00 keeps the second piece at the time of the first.
const std::string kPiecesAt70 =  // two pieces at 70, and a whole value at 71
    "72 00 00 0300 2700 4600000000000000  0100 0200 0200 6162"
    "00 0200 0200 0100 63  02 0100 0100 0100 64";
// The first double is the grid and the second the first value. In a value code of one byte, half
// of it less 64 is the number of steps: FE gives 127 - 64 = 63, or 31.5 on this grid, so 100
// becomes 131.5.
const std::string kSteps =  // 100@10 on a grid of 0.5, and a step in each length of code
    "68 00 00 0600 2F00 0A00000000000000  000000000000E03F 0000000000005940"
    "02 FE  02 02  02 0181  02 030081  02 0700007F";

// A run of 100 plain numbers, 1 at 10 with quality 5, 2 at 11 and so on, with these record flags.
// The compact records take time codes of 1, 2, 3 and 8 bytes and the long form in turn, or else
// absolute times.
std::string RunOfNumbers(std::uint8_t flags, bool absolute_times = false) {
  // The count of one bits at the low end of the first byte tells the length, and the delta stands
  // above them. 05 00 is 0x0005, and shifted right by two bits it gives 1.
  const std::string deltas_of_one[] = {"02", "0500", "0B0000", "7F01000000000000",
                                       "FF0100000000000000"};
  constexpr std::uint16_t kCount = 100;
  constexpr std::uint64_t kFirstTime = 10;
  MessageBuffer records;
  ByteWriter(records).Write(std::uint32_t{5});
  // The first record has no time of its own, since the run's header states it.
  for (std::uint16_t i = 0; i < kCount; ++i) {
    if (i > 0 && absolute_times) ByteWriter(records).Write(kFirstTime + i);
    if (i > 0 && !absolute_times) {
      ByteWriter(records).WriteBytes(FromHex(deltas_of_one[i % std::size(deltas_of_one)]));
    }
    ByteWriter(records).Write(double{i + 1.0});
  }
  MessageBuffer run;
  ByteWriter(run)
      .Write(TraceRecordType::kNumber)
      .Write(absolute_times ? TraceRecordHeader::kAbsoluteTimes : std::uint8_t{0})
      .Write(static_cast<std::uint8_t>(flags | TraceRecordHeader::kHasQuality))
      .Write(kCount)
      .Write(static_cast<std::uint16_t>(TraceRecordHeader::kSize + records.Size()))
      .Write(kFirstTime)
      .WriteBytes(records.Bytes());
  return Hex(run);
}

// The value n stands at time n + 9, which gives the expected texts: a start of 40 gives 31. The
// mark at 200 states no quality and shows the 5 of the run before it.
TEST(CrackerTest, ReadsPlainNumbersInBatchesAsOneByOne) {
  const struct {
    std::uint64_t start, end;
    const char* first;
    const char* last;
  } cases[] = {
      {0, kForever, "1@10q5", "100@109q5 mark@200q5"},
      {40, 75, "31@40q5", "66@75q5 67@76q5"},
      {0, 73, "1@10q5", "64@73q5 65@74q5"},  // the first batch ends on the end
      {74, 74, "65@74q5", "65@74q5 66@75q5"},
      {109, 109, "100@109q5", "100@109q5 mark@200q5"},
  };
  for (const bool absolute_times : {false, true}) {
    for (const std::uint8_t flags : {std::uint8_t{0}, TraceRecordHeader::kStepped}) {
      const Bytes page =
          PageOf({RunOfNumbers(flags, absolute_times), "80 00 00 0100 0F00 C800000000000000"});
      for (const auto& c : cases) {
        // With a start of 40 and an end of 75 the text runs to 67@76, one record past the end.
        const std::string records = Crack(page, c.start, c.end);
        EXPECT_TRUE(records.starts_with(c.first)) << records;
        EXPECT_TRUE(records.ends_with(c.last)) << records;
      }
    }
  }
}

TEST(CrackerTest, DecodesEveryTypeAndCode) {
  // Quality carries over from run to run: the numbers state 5, and the later runs, which state
  // none, show it too. The break before them has none to show.
  EXPECT_EQ(Crack(PageOf({kBreakAt10, kNumbers10To30, kBools30To50, kMarkAt60, kPiecesAt70})),
            "break@10 1@10q5 2@20q5 3@20q5 4@30q5 on@30q5 off@40q5 on@50q5 mark@60q5 "
            "b1/2:ab@70q5 b2/2:c@70q5 b1/1:d@71q5");
  // The longest code, 07 00 00 7F, is 0x7F000007. Without its four low bits and less 2^27 it is
  // -1048576 steps of 0.5, which takes 4228 to -520060.
  EXPECT_EQ(Crack(PageOf({kSteps})), "100@10 131.5@11 100@12 132@13 4228@14 -520060@15");
  // The second run holds a wide text of size 0, which still gives a record.
  EXPECT_EQ(Crack(PageOf({"70 00 00 0100 1600 0100000000000000  0100 0100 0100 61",
                          "71 00 00 0100 1500 0200000000000000  0100 0100 0000"})),
            "n1/1:a@1 w1/1:@2");
  // Time deltas of 127, 128, 2^14, 2^49 and 2^56.
  EXPECT_EQ(Crack(PageOf({"30 00 00 0600 2600 0000000000000000"
                          "FE  0102  030002  7F00000000000002  FF0000000000000001"})),
            "off@0 on@127 off@255 on@16639 off@562949953437951 on@72620543991365887");
  // A resolution of 1000: a delta of 2, then an absolute time of 7.
  EXPECT_EQ(Crack(PageOf({"20 03 00 0200 1000 E803000000000000  04",
                          "20 83 00 0200 1700 A00F000000000000  0700000000000000"})),
            "on@1000 off@3000 on@4000 off@7000");
}

// Reading begins with the records at the start, or else with the last one before it, and ends with
// the first one past the end. At 20 both records of that time are given and 1@10 is not, while 25
// needs 3@20.
TEST(CrackerTest, GivesThePointInForceAtTheStartAndOnePastTheEnd) {
  const Bytes page = PageOf({kNumbers10To30, kBools30To50, kMarkAt60, kPiecesAt70});
  const struct {
    std::uint64_t start, end;
    const char* records;
  } cases[] = {
      {0, 5, "1@10q5"},
      {15, 15, "1@10q5 2@20q5"},
      {20, 20, "2@20q5 3@20q5 4@30q5"},
      {25, 29, "3@20q5 4@30q5"},
      {30, 30, "4@30q5 on@30q5 off@40q5"},
      {45, 45, "off@40q5 on@50q5"},  // the quality comes from a skipped run
      {65, 65, "mark@60q5 b1/2:ab@70q5 b2/2:c@70q5"},
      {99, 99, "b1/1:d@71q5"},
      {45, 12, "on@30q5"},
  };
  for (const auto& c : cases) EXPECT_EQ(Crack(page, c.start, c.end), c.records) << c.start;
}

// A break may state a quality of its own, which then holds for the runs behind it, just as that of
// a value does.
TEST(CrackerTest, TakesTheQualityOfABreak) {
  const Bytes page = PageOf({"10 00 08 0100 1300 0A00000000000000  07000000", kBools30To50});
  EXPECT_EQ(Crack(page), "break@10q7 on@30q7 off@40q7 on@50q7");
}

TEST(CrackerTest, ReportsALeadingBreakOnce) {
  // The flag stands for a break ahead of the first run, and the break takes that run's time, 30.
  // From 31 on it is out of sight, since on@30 is already in force.
  const Bytes flagged = With(PageOf({kBools30To50}), kFlagsOffset, 1);
  EXPECT_EQ(Crack(flagged, 30, 30), "break@30 on@30 off@40");
  EXPECT_EQ(Crack(flagged, 31, 31), "on@30 off@40");
  // This page begins with a break of its own, so the flag must not add another.
  EXPECT_EQ(Crack(With(PageOf({kBreakAt10, kMarkAt60}), kFlagsOffset, 1)), "break@10 mark@60");
}

TEST(CrackerTest, ReadsTheEarlierFormat) {
  // Here a run's time takes 6 bytes and counts milliseconds from the OLE epoch, so the header has
  // 13 bytes and not 15. The second run has absolute times and the third has deltas: 01 02 is 128
  // ms, from 4 to 132 ms. In the last run the second record comes out as a break.
  const Bytes page = With(EarlierPageOf({"10 01 00 0100 0D00 010000000000",
                                         "20 01 08 0200 1700 020000000000  05000000 030000000000",
                                         "30 02 01 0300 1000 040000000000  00  0102",
                                         "30 03 00 0200 0E00 C80000000000  02"}),
                          kFlagsOffset, 1);
  const auto at = [](std::uint64_t ms) { return kOleEpochFileTime + ms * kMillisecond; };
  EXPECT_EQ(Crack(page, 0, kForever, at(0)),
            "break@10000 on@20000q5 off@30000q5 off@40000q5 on@40000q5 off@1320000q5 "
            "off@2000000q5 break@2000000q5");
  EXPECT_EQ(Crack(page, at(5), at(6), at(0)), "on@40000q5 off@1320000q5");
  // Whole runs are counted: the one with records at 2 and 3 ms has two, and the one that begins at
  // 4 ms has three.
  EXPECT_EQ(Cracker(page, at(3), at(4)).countPoints(), 5U);
}

// The count is of all records in the runs that the range touches, not of those inside it. From 25
// to 60 it takes the four numbers, the three bools and the mark, which makes 8. Breaks and marks
// are no values, so the last value there is the on at 50, and from 61 there is none.
TEST(CrackerTest, CountsRunsAndFindsTheLastValue) {
  const Bytes page = PageOf({kBreakAt10, kNumbers10To30, kBools30To50, kMarkAt60, kPiecesAt70});
  const struct {
    std::uint64_t start, end;
    std::uint32_t count;
    VarTag tag;
    std::uint32_t flag;
  } cases[] = {
      {0, 9, 0, VarTag::kNoValue, 0}, {0, 29, 5, VarTag::kNumber, 0},
      {25, 60, 8, VarTag::kBool, 1},  {61, 61, 1, VarTag::kNoValue, 0},
      {0, 70, 12, VarTag::kRaw, 0},
  };
  for (const auto& c : cases) {
    const Cracker cracker(page, c.start, c.end);
    std::uint32_t flag = 0;
    std::uint32_t tag = 0;
    EXPECT_EQ(cracker.countPoints(), c.count) << c.end;
    EXPECT_EQ(cracker.readLastValue(&flag, &tag), c.tag != VarTag::kNoValue) << c.end;
    EXPECT_EQ(static_cast<VarTag>(tag), c.tag) << c.end;
    EXPECT_EQ(flag, c.flag) << c.end;
  }
  // The header claims 200 runs, but counting ends with the page.
  EXPECT_EQ(Cracker(With(page, kRunCountOffset, 200), 0, kForever).countPoints(), 12U);
}

// If the records of a run cannot be decoded, a break at the run's first time replaces the rest,
// and reading goes on with the mark. That is why break@10 can follow 2@11. If the run's size is
// wrong, as with 0 or a size past the page's end, the next run cannot be found and nothing more is
// read.
TEST(CrackerTest, TurnsDamageIntoBreaksOrAnEnd) {
  const std::string steps = "68 00 00 0300 2300 0A00000000000000 000000000000F03F 000000000000F03F";
  const struct {
    std::string run;
    const char* records;
  } cases[] = {
      {steps + "02 00  02 82", "1@10 break@10 mark@60"},  // a step code of 0
      {steps + "02 82  02 0F", "1@10 2@11 break@10 mark@60"},
      {"10 00 00 0200 1000 0A00000000000000  02", "break@10 break@10 mark@60"},
      {"20 00 00 0900 1000 0A00000000000000  02", "on@10 off@11 break@10 mark@60"},
      {"99 00 00 0100 0F00 0A00000000000000", "break@10"},
      {"72 00 00 0100 1500 0A00000000000000  0100 0100 FFFF", "break@10"},
      {"20 00 00 0100 0000 0A00000000000000", ""},
      {"20 00 00 0100 FF00 0A00000000000000", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Crack(PageOf({c.run, kMarkAt60})), c.records) << c.run;

  // Damage to the header leaves no records at all: an empty page, a wrong first byte, a first run
  // far outside the page. Without runs, even a flagged leading break is not given.
  const Bytes page = PageOf({kMarkAt60});
  EXPECT_EQ(Crack({}), "");
  EXPECT_EQ(Crack(With(page, 0, 0)), "");
  EXPECT_EQ(Crack(With(page, kFirstRunOffset + 3, 0xFF)), "");
  EXPECT_EQ(Crack(With(With(page, kRunCountOffset, 0), kFlagsOffset, 1)), "");
}

TEST(CrackerTest, StaysInsideARandomlyDamagedPageAndEnds) {
  const Bytes sound = PageOf({kBreakAt10, kSteps, kNumbers10To30, kBools30To50, kPiecesAt70,
                              RunOfNumbers(TraceRecordHeader::kStepped)});
  // The fixed seed makes the generator give the same numbers in each test run, so that a failure
  // can be repeated.
  std::mt19937 random(1);
  for (int round = 0; round < 20'000; ++round) {
    // About half of the pages lose up to 199 bytes at the end. The last run is far longer than
    // that, so the cut falls inside it.
    Bytes page(sound.begin(), sound.end() - static_cast<int>(random() % 2 * (random() % 200)));
    for (int hit = 0; hit < 4; ++hit)
      page[random() % page.size()] = static_cast<std::uint8_t>(random());

    const std::uint64_t start = random() % 80;
    const std::uint64_t end = random() % 2 == 0 ? kForever : random() % 120;
    ASSERT_EQ(Exactly(InBatches(Cracker(page, start, end))),
              Exactly(OneByOne(Cracker(page, start, end))));
    Cracker cracker(page, start, kForever);
    std::size_t records = 0;
    for (TraceValueRecord record; cracker.next(&record);) {
      // A cracker that gave records without moving on would never end. This bound, one record for
      // each byte of the page, stops it.
      ASSERT_LE(++records, page.size());
      // An empty piece has no last byte whose address could be compared.
      if (record.IsPiece() && !record.piece.bytes.empty()) {
        ASSERT_LE(&record.piece.bytes.back(), &page.back());
      }
    }
  }
}

}  // namespace
}  // namespace jxhist::test
