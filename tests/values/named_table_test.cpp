/*
 * Checks NamedTable, which reaches the cells of a two-dimensional VarData by column name, and the
 * registry of known table formats. Row 0 is the header: its first cell is the table's name, and
 * the cells after it name the columns. Record r therefore lies in row r + 1, and column c in cell
 * c + 1. The format functions keep a shared registration count, so register and unregister calls
 * must be paired.
 */
#include "jxhist/named_table.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "values/jxdynam/formats.h"

namespace jxhist {
namespace {

AString TextOf(const VarData& value) {
  // If GetAnsiString leaves the pointer alone, this text makes the comparison fail instead of a
  // null pointer being read.
  const char* text = "not a text";
  value.GetAnsiString(&text);
  return text;
}

TEST(NamedTable, PutsTheNamesInTheHeaderAndTheRecordsBelow) {
  NamedTable table("DBStatistics");
  EXPECT_EQ(table.RowCount(), 0U);
  table.SetNamedValue(0, "FreePages", VarData::FromDouble(5));
  // Skipping record 1 leaves a gap that counts towards RowCount and reads as empty, just like a
  // record past the end.
  table.SetNamedValue(2, "FreePages", VarData::FromDouble(7));

  const VarData rows = table.GetTable();
  EXPECT_EQ(rows.GetElement(0).GetCount(), 2U);
  EXPECT_EQ(TextOf(rows.GetElement(0, 0)), "DBStatistics");
  EXPECT_EQ(TextOf(rows.GetElement(0, 1)), "FreePages");
  EXPECT_EQ(rows.GetElement(1, 1).ToDouble(), 5);
  EXPECT_EQ(table.RowCount(), 3U);
  EXPECT_EQ(table.GetNamedValue(2, "FreePages").ToDouble(), 7);
  EXPECT_EQ(table.GetNamedValue(1, "FreePages").tag(), VarTag::kEmpty);
  EXPECT_EQ(table.GetNamedValue(3, "FreePages").tag(), VarTag::kEmpty);
  EXPECT_EQ(table.GetNamedValue(0, "freepages").tag(), VarTag::kEmpty);
}

TEST(NamedTable, MapsOnlyTheTextsOfAReceivedHeader) {
  VarData rows;
  rows.SetElementAt(0, 0, VarData("Table"));
  rows.SetElementAt(0, 1, VarData(""));
  // Cells without a usable name keep their place: "Last" is in cell 3 and so is column 2, and a
  // new column goes behind it, not into a gap.
  rows.SetElementAt(0, 2, VarData::FromDouble(1));
  rows.SetElementAt(0, 3, VarData("Last"));
  NamedTable table(rows);
  EXPECT_EQ(table.FindColumn("Table"), -1);
  EXPECT_EQ(table.FindColumn(""), -1);
  EXPECT_EQ(table.FindColumn("Last"), 2);
  EXPECT_EQ(table.AddColumn("New"), 3);
}

TEST(NamedTable, NoIndexReachesTheTableNameOrTheHeader) {
  // A value that is not a table is accepted and treated as one without rows.
  NamedTable table(VarData::FromDouble(1));
  EXPECT_EQ(table.RowCount(), 0U);
  EXPECT_EQ(table.AddColumn("Field"), 0);
  table.SetHeader("Late");
  // Record 0xFFFFFFFF plus one for the header wraps to row 0, so without a check this would
  // overwrite the name "Field", and the read below would return it.
  EXPECT_THROW(table.SetValue(0xFFFFFFFF, 0, VarData("x")), std::length_error);
  EXPECT_EQ(table.GetValue(0xFFFFFFFF, 0).tag(), VarTag::kEmpty);
  EXPECT_EQ(NamedTable(table.GetTable()).FindColumn("Field"), 0);
}

TEST(NamedTable, CopiesAreIndependent) {
  NamedTable table("Table");
  table.SetNamedValue(0, "A", VarData("old"));
  NamedTable copy("Other");
  copy = table;
  copy.SetNamedValue(0, "A", VarData("new"));
  // The assignment brought column A along, so B gets index 1; the source must not learn of it.
  EXPECT_EQ(copy.AddColumn("B"), 1);
  EXPECT_EQ(TextOf(table.GetNamedValue(0, "A")), "old");
  EXPECT_EQ(table.FindColumn("B"), -1);
}

// If each write copied the rows, this would run into the test's time limit.
TEST(NamedTable, FillsInLinearTime) {
  constexpr std::uint32_t kRecords = 200'000;
  NamedTable table("TraceNames");
  for (std::uint32_t i = 0; i < kRecords; ++i) table.SetNamedValue(i, "ID", VarData::FromDouble(i));
  EXPECT_EQ(table.RowCount(), kRecords);
}

TEST(Formats, AreKnownUntilTheLastUserUnregisters) {
  const VarData table = NamedTable("ProgressBar").GetTable();
  const VarData unknown = NamedTable("Unknown").GetTable();
  const VarData text("ProgressBar");

  VDTRegisterKeldrinFormats();
  VDTRegisterKeldrinFormats();
  // Two registrations need two unregistrations, so the format is still known after this one.
  VDTUnregisterKeldrinFormats();
  EXPECT_TRUE(VDTCheckFormat("ProgressBar", &table));
  EXPECT_FALSE(VDTCheckFormat("Archive", &table));
  // A matching table name is not enough, as the format must be registered too. The next check
  // passes a plain text that spells a known name but is not a table.
  EXPECT_FALSE(VDTCheckFormat("Unknown", &unknown));
  EXPECT_FALSE(VDTCheckFormat("ProgressBar", &text));
  VDTUnregisterKeldrinFormats();
  EXPECT_FALSE(VDTCheckFormat("ProgressBar", &table));
}

}  // namespace
}  // namespace jxhist
