#include <gmock/gmock.h>
#include <sys/resource.h>

#include <cstddef>
#include <filesystem>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "harness/export_fixture.h"
#include "support/hex.h"

namespace jxhist::test {
namespace {

namespace fs = std::filesystem;
using enum ProgressState;
using testing::Contains;
using testing::HasSubstr;

constexpr char kGlobalHeader[] =
    "QRNEXTENDED{@:English\r\n\r\n"
    "#BEGINGLOBALHEADER\r\n"
    "1,WINDOWS\r\n"
    "111,99000000000000000953016143054897152.000000\r\n"
    "112,High -> Low\r\n"
    "#ENDGLOBALHEADER\r\n\r\n";

// At(0) is 63,219,916,798 in the files. These are the doubles of At(0), At(1), At(1.75) and At(3).
const std::string kTime0 = "0000fcbf66702d42";
const std::string kTime1 = "0000febf66702d42";
const std::string kTime2 = "0080ffbf66702d42";
const std::string kTime3 = "000002c066702d42";
const std::string kNoReal = "efbf82ac13113347";

Point Flag(bool value, std::uint64_t time) {
  return {VarData::FromBits(VarTag::kBool, value ? 1 : 0), time};
}

class QuorinExportTest : public ExportFixture {
 protected:
  HRESULT Run(const std::vector<std::u16string>& traces, Fields fields = {}) {
    NamedTable request = TraceRequest("Keldrin4QuorinExport", Path("run.dat"), traces, fields);
    return editor_->Keldrin4QuorinExport(&request);
  }

  std::string Path(const std::string& file) const { return folder_.path() / file; }

  std::vector<std::uint8_t> Bytes(const std::string& file) const {
    EXPECT_TRUE(fs::exists(Path(file))) << file;
    const std::string content = ReadFile(Path(file));
    return {content.begin(), content.end()};
  }

  ProgressReport About(const char* text, const char16_t* trace, double complete, double total) {
    return {kRunning, complete, total, text + ToUtf8(Name(trace))};
  }
};

TEST_F(QuorinExportTest, WritesRealAndBooleanTraces) {
  Store(u"größe", {{VarData("left out"), At(-1)},
                   Number(1.5, At(0)),
                   Flag(true, At(1.75)),
                   Break(At(3)),
                   {VarData("-2"), At(3)}});
  Store(u"notes", {{VarData("text"), At(0)}});
  Store(u"pump", {Flag(true, At(0)), Flag(false, At(1)), Break(At(3)), Number(7, At(3))});
  ASSERT_EQ(Run({u"größe", u"missing", u"notes", u"pump"}), S_OK);

  EXPECT_EQ(Bytes("run_0000.R64"), FromHex(kTime0 + "000000000000f83f" +  //
                                           kTime2 + "000000000000f03f" +  //
                                           kTime3 + kNoReal + kTime3 + "00000000000000c0"));
  EXPECT_THAT(Bytes("run_0001.R64"), testing::IsEmpty());
  EXPECT_THAT(Bytes("run_0002.R64"), testing::IsEmpty());
  EXPECT_EQ(Bytes("run_0003.R64"), FromHex(kTime0 + kTime1 + kTime3 + kTime3));
  EXPECT_EQ(Bytes("run_0003.LOG"), FromHex("01 00 02 01"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), {}), 6);

  const auto block = [&](const std::string& title, const char16_t* trace, const char* file,
                         const char* layout) {
    return "#BEGINCHANNELHEADER\r\n200," + title + "\r\n201," + ToUtf8(Name(trace)) +
           "\r\n210,EXPLICIT\r\n211," + Path(file) + "\r\n213,BLOCK\r\n" + layout +
           "#ENDCHANNELHEADER\r\n\r\n";
  };
  EXPECT_EQ(ReadFile(Path("run.dat")),
            kGlobalHeader +
                block("Time", u"größe", "run_0000.R64",
                      "214,REAL64\r\n220,4\r\n221,1\r\n222,2\r\n260,Time\r\n") +
                block("größe", u"größe", "run_0000.R64",
                      "214,REAL64\r\n220,4\r\n221,2\r\n222,2\r\n260,Numeric\r\n") +
                block("Time", u"pump", "run_0003.R64",
                      "214,REAL64\r\n220,4\r\n221,1\r\n222,1\r\n260,Time\r\n") +
                block("pump", u"pump", "run_0003.LOG",
                      "214,WORD8\r\n220,4\r\n221,1\r\n222,1\r\n254,2\r\n260,Numeric\r\n"));

  EXPECT_EQ(progress_->Take(), (ProgressReports{{kRunning, 0, 1, "Preparing to export..."},
                                                {kRunning, 0, 1, "Writing global header..."},
                                                About("Start writing ", u"größe", 0, 4),
                                                About("Finish writing ", u"größe", 1, 4),
                                                About("Start writing ", u"missing", 1, 4),
                                                About("Error writing ", u"missing", 2, 4),
                                                About("Start writing ", u"notes", 2, 4),
                                                About("Empty data set for ", u"notes", 3, 4),
                                                About("Start writing ", u"pump", 3, 4),
                                                About("Finish writing ", u"pump", 4, 4),
                                                {kEnded, 1, 1, "Operation complete."}}));
}

TEST_F(QuorinExportTest, KeepsToTheTimeRange) {
  Store(u"pump", {Flag(true, At(0)), Flag(false, At(1)), Flag(true, At(1.75)), Flag(false, At(3))});
  ASSERT_EQ(Run({u"pump"}, {{"T0Seconds", Num(kBaseSeconds + 1)},
                            {"T1Seconds", Num(kBaseSeconds + 0.5)},
                            {"T1Fraction", Num(1.25)}}),
            S_OK);
  EXPECT_EQ(Bytes("run_0000.R64"), FromHex(kTime1 + kTime2));

  ASSERT_EQ(Run({u"pump"}, {{"T1Seconds", Num(kBaseSeconds - 10)}}), S_OK);
  EXPECT_THAT(progress_->Take(), Contains(About("Empty data set for ", u"pump", 1, 1)));
  EXPECT_EQ(ReadFile(Path("run.dat")), kGlobalHeader);
}

TEST_F(QuorinExportTest, ARangeThatEndsBeforeItStartsHoldsThePointInForceAtItsStart) {
  Store(u"pump", {Flag(true, At(0)), Flag(false, At(1)), Flag(true, At(1.75)), Flag(false, At(3))});
  struct Case {
    double start;
    double end;
    std::string times;
    const char* values;
  };
  // The points go on to the first one at or past the end.
  const Case cases[] = {
      {1.5, 0.5, kTime1, "00"}, {2.5, 1.9, kTime2 + kTime3, "01 00"}, {5, 4, kTime3, "00"}};
  for (const Case& range : cases) {
    ASSERT_EQ(Run({u"pump"}, {{"T0Seconds", Num(kBaseSeconds + range.start)},
                              {"T1Seconds", Num(kBaseSeconds + range.end)}}),
              S_OK);
    EXPECT_THAT(progress_->Take(), Contains(About("Finish writing ", u"pump", 1, 1)));
    EXPECT_EQ(Bytes("run_0000.R64"), FromHex(range.times)) << range.start;
    EXPECT_EQ(Bytes("run_0000.LOG"), FromHex(range.values)) << range.start;
  }
}

TEST_F(QuorinExportTest, NamesTheChannelFilesAfterTheHeaderFile) {
  Store(u"flow", {Number(1, At(0))});
  const std::string deep = std::string(200, 'a') + '/' + std::string(200, 'b') + "/%s";
  const std::pair<std::string, std::string> cases[] = {{"upper.DaT", "upper"},
                                                       {"a.dat.data.txt", "a.dat"},
                                                       {"plain.txt", "plain.txt"},
                                                       {"plant.data/run", "plant.data/run"},
                                                       {deep + ".dat", deep}};
  for (const auto& [header, base] : cases) {
    fs::create_directories(fs::path(Path(header)).parent_path());
    ASSERT_EQ(Run({u"flow"}, {{"Destination", VarData(FromUtf8(Path(header)).c_str())}}), S_OK);
    EXPECT_EQ(Bytes(base + "_0000.R64").size(), 16U);
    EXPECT_THAT(ReadFile(Path(header)), HasSubstr("211," + Path(base) + "_0000.R64\r\n"));
  }
}

TEST_F(QuorinExportTest, ExportsMoreTracesThanFilesCanBeOpen) {
  constexpr rlim_t kOpenFiles = 100;
  Store(u"pump", {Flag(true, At(0))});
  rlimit usual{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &usual), 0);
  const rlimit low{kOpenFiles, usual.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  EXPECT_EQ(Run(std::vector<std::u16string>(kOpenFiles + 1, u"pump")), S_OK);
  setrlimit(RLIMIT_NOFILE, &usual);
  EXPECT_EQ(Bytes("run_0100.LOG"), FromHex("01"));
}

TEST_F(QuorinExportTest, ACancelCutsEveryTraceShortAndReachesOneExportOnly) {
  StoreLongTrace(250);
  progress_->OnReport([this, count = 0](const ProgressReport&) mutable {
    if (++count == 4) editor_->Cancel();  // The report of the first hundred points.
    return S_OK;
  });
  ASSERT_EQ(Run({u"long", u"long"}), S_OK);
  EXPECT_EQ(progress_->Take().back(), (ProgressReport{kEnded, 1, 1, "Operation complete."}));
  EXPECT_EQ(Bytes("run_0000.R64").size(), 100U * 16);
  EXPECT_EQ(Bytes("run_0001.R64").size(), 16U);
  EXPECT_THAT(ReadFile(Path("run.dat")), HasSubstr("220,100\r\n"));

  ASSERT_EQ(Run({u"long", u"long"}), S_OK);
  EXPECT_EQ(Bytes("run_0001.R64").size(), 250U * 16);
  std::vector<double> fractions;
  for (const ProgressReport& report : progress_->Take()) {
    if (report.total > 2) fractions.push_back(report.complete / report.total);
  }
  EXPECT_THAT(fractions, testing::Pointwise(testing::DoubleNear(0.01), {0.2, 0.4, 0.7, 0.9}));
}

TEST_F(QuorinExportTest, ABadRequestLeavesTheFilesAlone) {
  WriteFile(Path("run.dat"), "precious");
  const std::pair<const char*, VarData> faults[] = {
      {"NumTraces", Num(2)},
      {"Traces", Num(1)},
      {"T0Seconds", VarData(u"x")},
      {"T1Seconds", VarData::FromBits(VarTag::kTime, At(0))}};
  for (const auto& fault : faults) EXPECT_EQ(Run({u"flow"}, {fault}), E_INVALIDARG) << fault.first;
  NamedTable other = TraceRequest("Keldrin4Export", Path("run.dat"), {u"flow"});
  EXPECT_EQ(editor_->Keldrin4QuorinExport(&other), E_INVALIDARG);
  EXPECT_EQ(editor_->Keldrin4QuorinExport(nullptr), E_INVALIDARG);
  EXPECT_EQ(ReadFile(Path("run.dat")), "precious");
  EXPECT_FALSE(fs::exists(Path("run_0000.R64")));
}

TEST_F(QuorinExportTest, FailsIfAnyFileCannotBeWritten) {
  // The short trace is lost only when its files are closed.
  Store(u"pump", {Flag(true, At(0))});
  StoreLongTrace(1000);
  for (const char* file : {"run.dat", "run_0000.R64", "run_0000.LOG", "run_0001.R64"}) {
    for (const char* target : {"/dev/full", "/no/such/folder/file"}) {
      fs::remove(Path(file));
      fs::create_symlink(target, Path(file));
      EXPECT_EQ(Run({u"pump", u"long"}), E_FAIL) << file << " as " << target;
      EXPECT_EQ(progress_->Take().back().state, kRunning);
      fs::remove(Path(file));
    }
  }
}

TEST_F(QuorinExportTest, AFailedReadIsNotTheEndOfTheTrace) {
  StoreLongTrace(20'000);
  // The count is made to stop early, or it would leave all the pages in the cache.
  proxy_.Fail(Match(RequestCode::kGetPage).Nth(3), E_OUTOFMEMORY);
  progress_->OnReport([this](const ProgressReport& report) {
    if (report.total == 0) proxy_.BeginOutage();
    return S_OK;
  });
  EXPECT_EQ(Run({u"long"}), ZELTO_E_DISCONNECTED);
  EXPECT_EQ(ReadFile(Path("run.dat")), kGlobalHeader);
}

TEST_F(QuorinExportTest, TheWaitForATraceHasAnEnd) {
  const auto run_stalled_until = [&](const char16_t* trace, const auto& relief) {
    proxy_.ClearRules();
    proxy_.Hold(Match(RequestCode::kOpenTraces).Always());
    auto result = std::async(std::launch::async, [&] { return Run({trace, u"next"}); });
    EXPECT_TRUE(proxy_.WaitForHeld());
    relief();
    return result.get();
  };

  Store(u"flow", {Number(1, At(0))});
  proxy_.Fail(Match(RequestCode::kOpenTraces).Always(), E_ACCESSDENIED);
  EXPECT_EQ(Run({u"flow"}), S_OK);
  EXPECT_THAT(progress_->Take(), Contains(About("Error writing ", u"flow", 1, 1)));

  EXPECT_EQ(run_stalled_until(u"first", [&] { editor_->Cancel(); }), S_OK);
  EXPECT_FALSE(fs::exists(Path("run_0001.R64")));

  proxy_.ClearRules();
  proxy_.ReleaseHeld();
  EXPECT_EQ(run_stalled_until(u"second", [&] { proxy_.BeginOutage(); }), ZELTO_E_DISCONNECTED);
}

class QuorinExportOfARemovedTraceTest : public QuorinExportTest,
                                        public testing::WithParamInterface<Removal> {};

TEST_P(QuorinExportOfARemovedTraceTest, FailsWhereTheTraceLostItsPages) {
  constexpr std::size_t kCount = 5000;
  StoreLongTrace(kCount);
  // The count is made to stop early, or it would leave all the pages in the cache.
  proxy_.Fail(Match(RequestCode::kGetPage).Nth(3), E_OUTOFMEMORY);
  // At the first hundred points, whose report has the total of the count that failed.
  progress_->OnReport([this, removed = false](const ProgressReport& report) mutable {
    if (report.total == 0 && !std::exchange(removed, true)) {
      EXPECT_EQ(Remove(GetParam(), u"long"), S_OK);
    }
    return S_OK;
  });
  EXPECT_EQ(Run({u"long"}), ZELTO_E_READ_FAILED);
  EXPECT_EQ(progress_->Take().back().state, kRunning);
  EXPECT_EQ(ReadFile(Path("run.dat")), kGlobalHeader);
  const std::size_t points = Bytes("run_0000.R64").size() / 16;
  EXPECT_GE(points, 100U);
  EXPECT_LT(points, kCount);
}

INSTANTIATE_TEST_SUITE_P(, QuorinExportOfARemovedTraceTest, testing::ValuesIn(kRemovals),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace jxhist::test
