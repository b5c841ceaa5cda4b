/*
 * Checks how metablock messages are read from bytes and how their records are merged into a table,
 * which is then searched for the pages of a time range. Hex text goes through Parse() into
 * records, hand-made records come from Block(), and Walk() writes the pages it meets as text such
 * as "3.7 3.8", so one comparison covers both their choice and their order. Load() replaces the
 * whole table while Update() merges into it.
 */
#include "traces/channel/metablock_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/hex.h"

namespace jxhist::test {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

constexpr std::uint64_t kForever = ~std::uint64_t{0};

// MetaBlock 3, current, with pages 7 to 10, of which it lists 9 and 10.
constexpr std::string_view kUpdate =
    "000F 0100"
    "7F000000 03000000 07000000 0A000000 4600000000000000 6900000000000000 02000000"
    "07000000 09000000 5A00000000000000 6300000000000000"
    "07000000 0A000000 6400000000000000 6900000000000000"
    "0200 AABB"
    "03 09 6E00000000000000 000000000000F83F";

std::optional<MetablockUpdate> Parse(ByteSpan bytes) {
  ByteReader reader(bytes);
  return ReadMetablockUpdate(reader);
}

// Page i holds the times from 10 i to 10 i + 5.
MetablockEntry Block(std::uint32_t metakey, std::uint32_t first, std::uint32_t last,
                     bool current = false) {
  MetablockEntry entry{metakey, first, first * 10ULL, last * 10ULL + 5, current, {}};
  for (std::uint32_t i = first; i <= last; ++i)
    entry.pages.push_back({i, i * 10ULL, i * 10ULL + 5});
  return entry;
}

// Shortens the list but leaves the first page and the times alone, so the record still claims
// pages it does not list: ListedFrom(9, Block(3, 4, 9)) begins at page 4 and lists page 9.
MetablockEntry ListedFrom(std::uint32_t index, MetablockEntry entry) {
  std::erase_if(entry.pages, [&](const PageEntry& page) { return page.index < index; });
  return entry;
}

MetablockTable TableOf(std::vector<MetablockEntry> entries) {
  MetablockTable table;
  EXPECT_TRUE(table.Load(std::move(entries)));
  return table;
}

std::string Text(const std::optional<PagePlace>& place) {
  return place ? std::to_string(place->metakey) + '.' + std::to_string(place->index) : "none";
}

std::string Walk(const MetablockTable& table, std::uint64_t start = 0,
                 std::uint64_t end = kForever) {
  std::string text;
  for (auto place = table.FirstPage(start); place; place = table.NextPage(*place, start, end)) {
    text += (text.empty() ? "" : " ") + Text(place);
  }
  return text;
}

TEST(MetablockMessages, AnUpdateIsReadAndMerged) {
  const std::vector<std::uint8_t> bytes = FromHex(kUpdate);
  const std::optional<MetablockUpdate> update = Parse(bytes);
  ASSERT_TRUE(update);
  EXPECT_THAT(update->records,
              ElementsAre(FieldsAre(3, 7, 70, 105, true,
                                    ElementsAre(FieldsAre(9, 90, 99), FieldsAre(10, 100, 105)))));
  EXPECT_EQ(Hex(update->contents), Hex(FromHex("AA BB")));
  EXPECT_THAT(update->newest, FieldsAre(0x3, 110, 0, 0x9, 1.5));

  // The table knows pages 5 to 9. The record covers 7 to 10, so 5 and 6 fall away, 7 and 8 are
  // kept, 9 is replaced and 10 is added.
  MetablockTable table = TableOf({Block(3, 5, 9, true)});
  ASSERT_TRUE(table.Update(update->records));
  EXPECT_EQ(Walk(table), "3.7 3.8 3.9 3.10");
  // Page 9 now ends at 99, so it holds the first record past 97.
  EXPECT_EQ(Walk(table, 91, 97), "3.9");
  EXPECT_EQ(table.FirstPage(0).value().metablock_start, 70);
  EXPECT_EQ(table.LatestTime(), 105);
}

TEST(MetablockMessages, FieldsThatTheMaskLeavesOutAreZero) {
  // Mask 0x11 announces a key and an end time. Mask 0x40 announces a page list, whose one page has
  // mask 0 and brings no fields.
  const auto bytes =
      FromHex("0200  11000000 04000000 0900000000000000  40000000 01000000 00000000");
  ByteReader reader(bytes);
  EXPECT_THAT(ReadMetablockList(reader).value(),
              ElementsAre(FieldsAre(4, 0, 0, 9, false, ElementsAre()),
                          FieldsAre(0, 0, 0, 0, false, ElementsAre(FieldsAre(0, 0, 0)))));
}

TEST(MetablockMessages, DamagedUpdatesAreRefused) {
  const std::vector<std::uint8_t> whole = FromHex(kUpdate);
  for (std::size_t size = 0; size < whole.size(); ++size) {
    EXPECT_FALSE(Parse(ByteSpan(whole).first(size))) << size;
  }
  // Broken are, in turn: counts far beyond the bytes that follow, indexes 1 and 3 without a 2, a
  // step from FFFFFFFF to 0, a list ending at 1 where the record says FFFFFFFF or beginning at 1
  // where it says 2, and a length of 0x1001, which is 4097.
  const std::string damaged[] = {
      "0000 FFFF 0000 05",                                                        // records
      "0000 0100 40000000 FFFFFFFF 0000 05",                                      // pages
      "0000 0100 40000000 02000000 01000000 01000000 01000000 03000000 0000 05",  // a hole
      "0000 0100 40000000 02000000 01000000 FFFFFFFF 01000000 00000000 0000 05",  // a wrap
      "0000 0100 44000000 FFFFFFFF 01000000 01000000 01000000 0000 05",           // last index
      "0000 0100 42000000 02000000 01000000 01000000 01000000 0000 05",           // first index
      "0000 0000 0110" + std::string(2 * 4097, '0') + "05",                       // page length
  };
  for (const std::string& hex : damaged) EXPECT_FALSE(Parse(FromHex(hex))) << hex.substr(0, 80);
}

TEST(MetablockTable, RefusesRecordsThatLeaveAHoleOrGoBack) {
  // In order: page 10 is in neither table nor list, the block ends before page 9, it begins before
  // page 5, pages 10 and 11 are unlisted, a new block omits page 12, and a current record has a
  // lower key than the current entry.
  const MetablockEntry misfits[] = {
      ListedFrom(11, Block(3, 5, 11, true)),  ListedFrom(8, Block(3, 5, 8, true)),
      ListedFrom(9, Block(3, 4, 9, true)),    ListedFrom(99, Block(3, 10, 11, true)),
      ListedFrom(13, Block(4, 12, 13, true)), Block(2, 0, 1, true)};
  for (const MetablockEntry& record : misfits) {
    MetablockTable table = TableOf({Block(3, 5, 9, true)});
    EXPECT_FALSE(table.Update({record}));
    EXPECT_EQ(Walk(table), "3.5 3.6 3.7 3.8 3.9");
  }
  EXPECT_FALSE(MetablockTable().Load({ListedFrom(6, Block(3, 5, 9))}));
}

TEST(MetablockTable, KeepsItsOrderAndItsCurrentEntry) {
  MetablockTable table = TableOf({Block(1, 1, 4, true), Block(5, 3, 3, true), Block(2, 6, 6)});
  EXPECT_EQ(Text(table.CurrentPage()), "5.3");

  // Entries stand by start time, not by key: 0, 30, 30, 40, 60. Block 1 moves because its record
  // now begins at page 4, which takes its start from 10 to 40.
  ASSERT_TRUE(table.Update({Block(3, 0, 0), Block(4, 3, 3), ListedFrom(4, Block(1, 4, 4))}));
  EXPECT_EQ(Walk(table), "3.0 5.3 4.3 1.4 2.6");
  EXPECT_EQ(Text(table.CurrentPage()), "5.3");

  ASSERT_TRUE(table.Load({}));
  EXPECT_EQ(Walk(table), "");
  EXPECT_EQ(Text(table.CurrentPage()), "none");
  EXPECT_EQ(table.LatestTime(), 0);
  EXPECT_EQ(table.lowest_metakey(), 1);
}

TEST(MetablockTable, FindsThePagesOfARange) {
  MetablockEntry straddling = Block(2, 6, 8);
  straddling.pages[1].startTime = 65;
  const MetablockTable table = TableOf({Block(1, 1, 3), straddling});
  // In a gap a walk begins with the page before it: 50 lies between 35 and 60 and gives 1.3. A
  // page that ends before the range does is followed by the next: 1.2 ends at 25, so an end of 27
  // adds 1.3. An end of 65 takes in 2.7 because that page starts there.
  const struct {
    std::uint64_t start, end;
    std::string_view pages;
  } cases[] = {
      {0, 3, "1.1"},       {20, 22, "1.2"},     {21, 25, "1.2"},
      {21, 27, "1.2 1.3"}, {50, 55, "1.3 2.6"}, {61, 64, "2.6"},
      {61, 65, "2.6 2.7"}, {65, 66, "2.6 2.7"}, {900, 999, "2.8"},
  };
  for (const auto& [start, end, pages] : cases) {
    EXPECT_EQ(Walk(table, start, end), pages) << start << " to " << end;
  }

  std::string backward;
  for (auto place = table.LastPage(72); place; place = table.PreviousPage(*place, 72)) {
    backward += Text(place) + ' ';
  }
  EXPECT_EQ(backward, "2.7 2.6 1.3 1.2 1.1 ");
}

TEST(MetablockTable, AWalkFindsItsPlaceAfterTheTableChanged) {
  MetablockTable table = TableOf({Block(1, 0, 0), Block(2, 2, 5), Block(3, 7, 7)});
  // A place names a block and a page, not a position, so it outlives the changes below: a block
  // inserted in front of it, then the loss of its page, then of its whole block.
  const PagePlace place = table.FirstPage(21).value();
  const auto next = [&] { return Text(table.NextPage(place, 21, kForever)); };

  ASSERT_TRUE(table.Update({Block(4, 1, 1)}));
  EXPECT_EQ(next(), "2.3");
  ASSERT_TRUE(table.Load({Block(2, 4, 5), Block(3, 7, 7)}));
  EXPECT_EQ(next(), "2.4");
  ASSERT_TRUE(table.Load({Block(3, 7, 7)}));
  EXPECT_EQ(next(), "3.7");
}

}  // namespace
}  // namespace jxhist::test
