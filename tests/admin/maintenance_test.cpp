#include <gmock/gmock.h>

#include <cstdint>
#include <string>
#include <vector>

#include "harness/editor_fixture.h"
#include "support/ticks.h"

namespace jxhist::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using enum ProgressState;

constexpr std::uint64_t kStart = 133'000'000'000'000'000;

class MaintenanceTest : public EditorFixture {
 protected:
  VarData NameValue(std::u16string_view trace) const { return VarData(Name(trace).c_str()); }

  std::vector<std::u16string> Names() {
    NamedTable table("");
    EXPECT_EQ(editor_->TraceNames(&table), S_OK);
    EXPECT_EQ(table.FindColumn("Traces"), 0);
    std::vector<std::u16string> names;
    for (std::uint32_t i = 0; i < table.RowCount(); ++i) {
      names.push_back(TextOf(table, "Traces", i));
    }
    return names;
  }

  HRESULT Delete(std::u16string_view trace) {
    NamedTable request = Table("DeleteTracesByURL", {{"Traces", NameValue(trace)}});
    return editor_->DeleteTraces(&request);
  }

  double FreePages() {
    NamedTable statistics("");
    EXPECT_EQ(editor_->DBStatistics(&statistics), S_OK);
    return statistics.GetNamedValue(0, "FreePages").ToDouble();
  }

  // Logs a large trace and deletes it.
  void MakeFreePages() {
    Points points;
    for (std::uint64_t i = 0; i < 200; ++i) {
      points.push_back(
          {VarData((std::to_string(i) + std::string(2000, 'x')).c_str()), kStart + (i * kSecond)});
    }
    Store(u"bulk", points);
    ASSERT_EQ(Delete(u"bulk"), S_OK);
  }

  const Points points_ = {Number(1, kStart), Number(2, kStart + kSecond)};
};

TEST_F(MaintenanceTest, ListsRenamesAndDeletesTraces) {
  EXPECT_THAT(Names(), IsEmpty());
  Store(u"level", points_);
  Store(u"\u6E29\u5EA6", points_);
  EXPECT_THAT(Names(), UnorderedElementsAre(Name(u"level"), Name(u"\u6E29\u5EA6")));

  NamedTable rename =
      Table("RenameTraces", {{"OldName", NameValue(u"level")}, {"NewName", NameValue(u"height")}});
  EXPECT_EQ(editor_->RenameTraces(&rename), S_OK);
  EXPECT_EQ(Delete(u"\u6E29\u5EA6"), S_OK);
  EXPECT_THAT(Names(), ElementsAre(Name(u"height")));
  EXPECT_EQ(WithoutBreaks(Read(u"height")), points_);

  EXPECT_EQ(editor_->DeleteDatabase(), S_OK);
  EXPECT_THAT(Names(), IsEmpty());
}

TEST_F(MaintenanceTest, ReturnsTheServersRefusal) {
  const TestLogger logger = OpenLogger(u"level");
  EXPECT_EQ(Delete(u"level"), E_ACCESSDENIED);
  EXPECT_EQ(editor_->DeleteDatabase(), E_ACCESSDENIED);
}

TEST_F(MaintenanceTest, GivesTheTimesOfATrace) {
  Store(u"level", points_);
  NamedTable table = Table("TraceStatisticsRequest", {{"Traces", NameValue(u"level")}});
  ASSERT_EQ(editor_->TraceStatistics(&table, &table), S_OK);
  EXPECT_EQ(table.GetNamedValue(0, "First Time").payload(), kStart);
  EXPECT_GE(table.GetNamedValue(0, "Last Time").payload(), kStart + kSecond);
}

TEST_F(MaintenanceTest, AMalformedReplyLeavesTheResultAlone) {
  NamedTable request("TraceStatisticsRequest");
  NamedTable result = Table("mine", {{"kept", VarData(u"yes")}});
  // Nothing, a list that ends early, and a count that no reply could hold.
  for (const char* body : {"", "07 30 00 00 02 00 00 00 01", "FF FF FF FF FF FF FF FF"}) {
    SCOPED_TRACE(body);
    proxy_.Answer(RequestCode::kDBStatistics, HexReply(body));
    proxy_.Answer(RequestCode::kTraceStatistics, HexReply(body));
    proxy_.Answer(RequestCode::kTraceNames, HexReply(body));
    EXPECT_EQ(editor_->DBStatistics(&result), ZELTO_E_BAD_REPLY);
    EXPECT_EQ(editor_->TraceStatistics(&request, &result), ZELTO_E_BAD_REPLY);
    EXPECT_EQ(editor_->TraceNames(&result), ZELTO_E_BAD_REPLY);
    EXPECT_EQ(TextOf(result, "kept"), u"yes");
  }
}

TEST_F(MaintenanceTest, StatisticsOfAnotherTypeAreStoredAndUnexpected) {
  proxy_.Answer(Match(RequestCode::kDBStatistics).Always(),
                TableReply(Table("ProgressBar", {{"Description", VarData(u"other")}})));
  NamedTable result("");
  EXPECT_EQ(editor_->DBStatistics(&result), E_UNEXPECTED);
  EXPECT_EQ(TextOf(result, "Description"), u"other");

  EXPECT_EQ(editor_->CompactDatabase(), E_UNEXPECTED);
  EXPECT_THAT(progress_->Take(), IsEmpty());
}

TEST_F(MaintenanceTest, ACancelledCompactionIsFinishedByTheNext) {
  MakeFreePages();
  const double free_pages = FreePages();
  ASSERT_GT(free_pages, 20);

  CancelAt("Compacting");
  EXPECT_EQ(editor_->CompactDatabase(), S_OK);
  EXPECT_EQ(progress_->Take(),
            (ProgressReports{{kRunning, 10, free_pages, "Compacting database..."},
                             {kEnded, 0, free_pages, "Operation cancelled by user."}}));
  EXPECT_EQ(Hex(proxy_.Requests(RequestCode::kCompactStep).at(0).body().subspan(4)), "0A 00 00 00");

  progress_->OnReport(nullptr);
  const double left = FreePages();
  EXPECT_EQ(editor_->CompactDatabase(), S_OK);
  EXPECT_EQ(progress_->Take().back(), (ProgressReport{kEnded, left, left, "Operation complete."}));
  EXPECT_EQ(FreePages(), 0);

  EXPECT_EQ(editor_->CompactDatabase(), S_OK);
  EXPECT_EQ(progress_->Take(), (ProgressReports{{kRunning, 0, 0, "Compacting database..."},
                                                {kEnded, 1, 1, "Operation complete."}}));
}

TEST_F(MaintenanceTest, ACompactionCountsPastItsTotalAndEndsAtAFailedStep) {
  proxy_.Answer(RequestCode::kDBStatistics,
                TableReply(Table("DBStatistics", {{"FreePages", VarData::FromDouble(5)}})));
  proxy_.Answer(Match(RequestCode::kCompactStep).Times(2), HexReply("04 00 00 00"));
  proxy_.Answer(Match(RequestCode::kCompactStep).Nth(3), HexReply("04 00"));
  EXPECT_EQ(editor_->CompactDatabase(), ZELTO_E_BAD_REPLY);
  EXPECT_EQ(progress_->Take(),
            (ProgressReports{{kRunning, 4, 5, "Compacting database..."},
                             {kRunning, 8, 5, "Compacting database..."},
                             {kRunning, 8, 5, "Compacting database..."},
                             {kEnded, 0, 5, "Operation stopped. Error encountered."}}));
}

}  // namespace
}  // namespace jxhist::test
