#include <gmock/gmock.h>

#include <filesystem>

#include "server/admin_client.h"

namespace jxhist::test {
namespace {

class ArchiveTest : public AdminFixture {
 protected:
  static std::string Request(const std::string& destination,
                             const std::vector<std::string>& traces = {}) {
    return Table("Archive", {{"DestinationPath", {destination}}, {"Traces", traces}});
  }
  static std::string About(const VarData& run, const char* format = "ArchiveContinue") {
    NamedTable table{AString(format)};
    table.SetNamedValue(0, "ArchiveHandle", run);
    return Serialized(table);
  }
  static VarData Start(AdminClient& client, const std::string& request) {
    return client.GetTable(0x7F, request, "ArchiveResponse").GetNamedValue(0, "ArchiveHandle");
  }
  // Whether there is more to do.
  static bool Step(AdminClient& client, const VarData& run) {
    const NamedTable progress = client.GetTable(0x87, About(run), "ProgressBar");
    return progress.GetNamedValue(0, "Complete").ToI64() <
           progress.GetNamedValue(0, "Total").ToI64();
  }
  static void Archive(AdminClient& client, const std::string& request) {
    const VarData run = Start(client, request);
    while (Step(client, run)) {
    }
    client.Get(0x8D, About(run, "ArchiveStop"));
  }

  static std::int64_t Pages(AdminClient& client, const std::string& name) {
    const std::string request = Table("TraceStatisticsRequest", {{"Traces", {name}}});
    return client.GetTable(0x7B, request, "TraceStatisticsResponse")
        .GetNamedValue(0, "Pages")
        .ToI64();
  }

  // A run of one record, and the command that adds a second to it.
  static std::string OneRecord(const std::string& value) { return "588000 0100 0800" + value; }
  static std::string SecondRecord(std::uint32_t time, const std::string& value) {
    return " 84 2E00 0800" + Time(time) + "2200 0200 0100 4300 0400 0200 0900 4800 0100" + value;
  }

  AdminClient copy_{server_, "copy"};
};

TEST_F(ArchiveTest, TheCopyReadsLikeTheOriginalHoweverOftenTheRunIsRepeatedAsItGrows) {
  Log(kB, "");
  const std::string held = "06 07" + Time(90) + "00000000";
  const std::pair<std::string, std::string> growth[] = {
      {NewPage(50, 55) + NewPage(60, 60) + "01" + NewPage(60, 60), kNoTail},
      {"01" + NewPage(10, 10, OneRecord("11")), held},
      {SecondRecord(20, "22"), kNoTail},
      {"", held},
      {NewPage(30, 40), kNoTail},
  };
  for (const auto& [commands, tail] : growth) {
    Log(kA, commands, tail);
    for (int i = 0; i < 2; ++i) {
      Archive(*this, Request("copy"));
      EXPECT_EQ(copy_.Describe(kA), Describe(kA)) << commands;
    }
  }
  EXPECT_EQ(copy_.Describe(kB), Describe(kB));
}

TEST_F(ArchiveTest, RunsThatAreStoppedAbandonedOrInterleavedAddUpToOneCopy) {
  Log(kA, FullPages(1100));
  Log(kB, NewPage(1, 2));
  const std::string request = Request("COPY", {kA, kA});
  EXPECT_EQ(GetTable(0x7F, request, "ArchiveResponse").GetNamedValue(0, "Total").ToI64(), 1101);

  const VarData stopped = Start(*this, request);
  EXPECT_TRUE(Step(*this, stopped));
  EXPECT_EQ(Ask(0x8D, About(stopped, "ArchiveStop")), kOk);
  EXPECT_EQ(Ask(0x87, About(stopped)), kBadHandle);
  EXPECT_EQ(Pages(copy_, kA), 256);
  {
    AdminClient lost(server_, "db");
    const VarData abandoned = Start(lost, request);
    EXPECT_TRUE(Step(lost, abandoned) && Step(lost, abandoned));
    EXPECT_EQ(Ask(0x87, About(abandoned)), kBadHandle);
  }
  const VarData first = Start(*this, request);
  const VarData second = Start(*this, request);
  while (Step(*this, first)) Step(*this, second);
  EXPECT_FALSE(Step(*this, second));

  EXPECT_EQ(copy_.Describe(kA), Describe(kA));
  EXPECT_EQ(copy_.Statistic("NumTraces"), 1);
}

TEST_F(ArchiveTest, TheDestinationLosesNothingOfItsOwnAndItsReadersAreTold) {
  Log(kA, NewPage(10, 10, OneRecord("11")));
  Archive(*this, Request("copy"));
  copy_.Log(kA, SecondRecord(20, "22"));
  const std::string continued = copy_.Describe(kA);
  Archive(*this, Request("copy"));
  EXPECT_EQ(copy_.Describe(kA), continued);

  // Another page that starts at the same time, and has grown further.
  ASSERT_EQ(Delete({kA}), kOk);
  Log(kA, NewPage(10, 30, "588000 0300 0A00 11 23 33"));
  const std::string reader = copy_.OpenReader(kA);
  Archive(*this, Request("copy"));
  EXPECT_EQ(copy_.Receive(), Bytes("11000000 73 00"));
  EXPECT_THAT(copy_.Get(0x17, reader + "01000000 00000000"), testing::EndsWith("11 22"));
  EXPECT_THAT(copy_.Get(0x17, reader + "02000000 00000000"), testing::EndsWith("11 23 33"));

  // Back again: only the page that the source lacks is added.
  Archive(copy_, Request("db"));
  EXPECT_EQ(Pages(*this, kA), 2);
}

TEST_F(ArchiveTest, ARunEndsBesideALoggerButFailsIfItsTracesAreTakenAway) {
  Log(kA, FullPages(300));
  const std::string logger = OpenWriter(kA);
  VarData run = Start(*this, Request("copy"));
  Get(0x1B, logger + "01" + FullPages(300) + kNoTail);
  EXPECT_TRUE(Step(*this, run));
  EXPECT_FALSE(Step(*this, run));
  EXPECT_EQ(Pages(copy_, kA), 300);
  Close(logger);

  const std::string writer = copy_.OpenWriter(kA);
  EXPECT_EQ(Ask(0x87, About(Start(*this, Request("copy")))), kHasWriter);
  copy_.Close(writer);

  for (AdminClient* deleter : {&copy_, static_cast<AdminClient*>(this)}) {
    run = Start(*this, Request("copy"));
    EXPECT_TRUE(Step(*this, run));
    ASSERT_EQ(deleter->Delete({kA}), kOk);
    deleter->Log(kA, NewPage(1, 2));
    EXPECT_EQ(Ask(0x87, About(run)), kNotFound);
    EXPECT_EQ(Ask(0x87, About(run)), kBadHandle);
  }
}

TEST_F(ArchiveTest, ARefusedStartCreatesNothing) {
  const std::string good = Request("new");
  for (const std::string& request :
       {Request(""), Request("DB"), Table("ArchiveStop", {{"DestinationPath", {"new"}}}),
        good + "00", good.substr(0, good.size() - 3), std::string()}) {
    EXPECT_EQ(Ask(0x7F, request), kMalformed) << request;
  }
  EXPECT_EQ(Ask(0x7F, Request("new", {kA})), kNotFound);
  EXPECT_FALSE(std::filesystem::exists(server_.data_dir() / "new.db"));
}

}  // namespace
}  // namespace jxhist::test
