/*
 * Runs Keldrin4Export against traces stored through the fixture and compares the written file, the
 * HRESULT and the progress reports. A test builds its table with Request, then uses Export where
 * success is expected and the file matters, or Run where the result code does. The stored times
 * cross midnight, as At(0) is 23:59:58. Later tests disturb a run through proxy_, Cancel or the
 * progress callback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "harness/export_fixture.h"

namespace jxhist::test {
namespace {

using enum ProgressState;

class TemplateExportTest : public ExportFixture {
 protected:
  // The tests count on an entry in fields taking the place of TraceRequest's own, as with
  // NumTraces or Destination.
  NamedTable Request(const std::vector<std::u16string>& traces, const char16_t* row,
                     Fields fields = {}) const {
    NamedTable request = TraceRequest("Keldrin4Export", path_, traces, fields);
    request.SetNamedValue(0, "KeldrinRowFormat", VarData(row));
    return request;
  }

  // Takes a copy because the export wants a pointer to a table it may change; a const request can
  // thus serve several runs.
  HRESULT Run(NamedTable request) { return editor_->Keldrin4Export(&request); }

  // EXPECT_EQ rather than ASSERT_EQ, which cannot be used in a function that returns a value. The
  // file is read even after a failed run.
  std::string Export(const NamedTable& request) {
    EXPECT_EQ(Run(request), S_OK);
    return ReadFile(path_);
  }

  // A new trace begins with a break at the time of its first value, which is a row of its own.
  void StoreTwoTraces() {
    // The traces share only the instant at 1 s, so rows and grids meet both a trace that has not
    // begun and one that has ended.
    Store(u"flow", {Number(1.5, At(0)), Number(2.5, At(1), 7)});
    Store(u"level", {Number(10, At(1)), Number(20, At(1.75)), Number(1e7, At(3))},
          {.info = {.mask = TraceInfo::kStepped}});
  }

  const std::filesystem::path path_ = folder_.path() / "größe.csv";
};

// Without an InterpType the export is raw and pairs points by position, not by time. Row 1 puts
// flow's 1.5 from 0 s beside level's 10 from 1 s and shows level's time, 23:59:59.000. In row 3
// flow has run out and only level is left.
TEST_F(TemplateExportTest, WritesStoredPointsSideBySide) {
  StoreTwoTraces();
  // The two traces without data keep their columns, so level stays at index 3. TimeInterval is
  // text here to show that a raw export ignores it.
  const NamedTable request = Request(
      {u"flow", u"missing", u"bad\\\\name", u"level"},
      u"{row} {date} {time}{repeat(#,0,{numTraces},\"|{value[#]},{quality[#]},{signals[#]}\")}\r\n",
      {{"Delimiter", VarData(u"§")},
       {"TimeInterval", VarData(u"is not read")},
       {"KeldrinHeaderFormat", VarData(u"{name[3]}{delimiter}{interpType} {timeInterval} {rows}\n"
                                       u"{startDate} {startTime} - {endDate} {endTime}\n")},
       {"KeldrinFooterFormat", VarData(u"end\"\r\n\"")}});
  // The header's 3 matches level's three values; the opening row of breaks makes four rows. An
  // unquoted line end reaches the file as \r\n, but the footer's quoted one keeps its own \r and
  // ends as \r\r\n.
  EXPECT_EQ(Export(request), ToUtf8(Name(u"level")) +
                                 "§None 0 3\r\n"
                                 "05/12/03 23:59:58.000 - 05/13/03 00:00:01.000\r\n"
                                 "0 05/12/03 23:59:59.000|,,|,,|,,|,,\r\n"
                                 "1 05/12/03 23:59:59.000|1.5,0,0|,,|,,|10,0,1\r\n"
                                 "2 05/12/03 23:59:59.750|2.5,7,0|,,|,,|20,0,1\r\n"
                                 "3 05/13/03 00:00:01.000|,,|,,|,,|1E+7,0,1\r\n"
                                 "end\r\r\n");
}

TEST_F(TemplateExportTest, LinesTracesUpOnAGridWithinTheStoredData) {
  StoreTwoTraces();
  // The negative interval counts as 0.5 s, and the start, 100 s too early, moves up to the first
  // stored point. T1Fraction is added to T1Seconds: 0.75 + 1.25 = 2 s. From 0 s to 2 s the grid
  // has 2 / 0.5 + 1 = 5 rows.
  const NamedTable request = Request(
      {u"flow", u"level"}, u"{time};{value};{value[1]}\n",
      {{"InterpType", Num(0x101)},
       {"TimeInterval", Num(-0.5)},
       {"T0Seconds", Num(kBaseSeconds - 100)},
       {"T1Seconds", Num(kBaseSeconds + 0.75)},
       {"T1Fraction", Num(1.25)},
       {"KeldrinHeaderFormat", VarData(u"{interpType} {timeInterval} {rows} {endTime}\n")}});
  // Natural follows the kind of each trace: flow is interpolated to 2 at 0.5 s, while the stepped
  // level still holds 10 at 1.5 s. Before its first point and after its last a trace leaves its
  // column empty.
  EXPECT_EQ(Export(request),
            "Natural 0.5 5 00:00:00.000\r\n"
            "23:59:58.000;1.5;\r\n"
            "23:59:58.500;2;\r\n"
            "23:59:59.000;2.5;10\r\n"
            "23:59:59.500;;10\r\n"
            "00:00:00.000;;20\r\n");
}

TEST_F(TemplateExportTest, InterpolatesLinearlyForAKindWithoutAName) {
  StoreTwoTraces();
  // "level" is stepped, so a natural grid would step where a linear one does not.
  const auto grid = [&](double kind) {
    return Export(Request({u"flow", u"level"}, u"{time};{value};{value[1]}\n",
                          {{"InterpType", Num(kind)},
                           {"TimeInterval", Num(0.5)},
                           {"KeldrinHeaderFormat", VarData(u"[{interpType}]\n")}}));
  };
  // At 1.5 s level lies 0.5 s into the 0.75 s between 10 and 20, hence 16.6667. At 2 s it is 20 +
  // 9999980 * 0.25 / 1.25 = 2000016, printed with six digits.
  const std::string rows =
      "23:59:58.000;1.5;\r\n"
      "23:59:58.500;2;\r\n"
      "23:59:59.000;2.5;10\r\n"
      "23:59:59.500;;16.6667\r\n"
      "00:00:00.000;;2.00002E+6\r\n"
      "00:00:00.500;;6.00001E+6\r\n"
      "00:00:01.000;;1E+7\r\n";
  EXPECT_EQ(grid(3), "[Linear]\r\n" + rows);
  for (const double kind : {4, 255, 0x104}) EXPECT_EQ(grid(kind), "[]\r\n" + rows) << kind;
}

// At 1.5 s the points in force are those stored at 1 s, 2.5 and 10. With the end at 1.2 s level
// goes on to 20 at 1.75 s; with the end at 0.5 s its 10 is already past the end. The last case
// starts its grid at 5 s, beyond the last point at 3 s, and gets no row.
TEST_F(TemplateExportTest, ARangeThatEndsBeforeItStartsHoldsThePointInForceAtItsStart) {
  StoreTwoTraces();
  // Both times are seconds after kBaseSeconds, except that an end of 0 is sent as a plain 0 and
  // means an open end.
  struct Case {
    double kind;
    double start;
    double end;
    const char* rows;
  };
  // An open end becomes the time of the last stored point, here before the start. A raw range
  // goes on to the first point at or past its end; a grid has the one point at its start.
  const Case cases[] = {{0, 5, 0, "00:00:01.000;2.5;1E+7\r\n"},
                        {0, 1.5, 0.5, "23:59:59.000;2.5;10\r\n"},
                        {0, 1.5, 1.2, "23:59:59.000;2.5;10\r\n23:59:59.750;;20\r\n"},
                        {3, 1.5, 1.2, "23:59:59.500;;16.6667\r\n"},
                        {2, 5, 0, ""}};
  for (const Case& range : cases) {
    const NamedTable request =
        Request({u"flow", u"level"}, u"{time};{value};{value[1]}\n",
                {{"InterpType", Num(range.kind)},
                 {"TimeInterval", Num(0.5)},
                 {"T0Seconds", Num(kBaseSeconds + range.start)},
                 {"T1Seconds", Num(range.end == 0 ? 0 : kBaseSeconds + range.end)}});
    EXPECT_EQ(Export(request), range.rows) << range.kind << " " << range.start << " " << range.end;
  }
}

TEST_F(TemplateExportTest, ScansALoggedTextOnlyWhereTheTemplateAsksForIt) {
  Store(u"note", {{VarData(u"ä{row}"), At(0)}, {VarData("\"{\""), At(1)}});
  // Outside a repeat the value is inserted as it is, braces and quotes included. The first bar
  // belongs to the break, whose value is empty.
  EXPECT_EQ(Export(Request({u"note"}, u"{value}|")), "|ä{row}|\"{\"|");
  // In a repeat the value becomes part of a body that is scanned again: in row 1 {row} turns into
  // 1, and in row 2 the quotes go and the brace stays. numTraces has only element 0, so its 1
  // appears in row 0 alone.
  EXPECT_EQ(Export(Request({u"note"}, u"{repeat(#,0,1,{value})}{numTraces[{row}]}|")), "1|ä1|{|");

  // This text expands to a repeat of itself, so only a limit on nesting can end it.
  Store(u"loop", {{VarData("{repeat(#,0,1,{value})}"), At(0)}});
  EXPECT_EQ(Run(Request({u"loop"}, u"{repeat(#,0,1,{value})}")), E_INVALIDARG);
}

TEST_F(TemplateExportTest, ReportsProgressAndEndsTheRowsAtACancel) {
  StoreLongTrace(250);
  const NamedTable request = Request(
      {u"long"}, u"\n",
      {{"InterpType", Num(2)}, {"TimeInterval", Num(1)}, {"KeldrinFooterFormat", VarData(u"end")}});
  CancelAt("Writing rows...");
  // A cancel while rows are written is no failure: the first row stays, the footer follows, and
  // the closing report still gives the full 250.
  EXPECT_EQ(Export(request), "\r\nend");
  EXPECT_EQ(progress_->Take().back(), (ProgressReport{kEnded, 250, 250, "Operation complete."}));

  progress_->OnReport(nullptr);
  EXPECT_EQ(std::ranges::count(Export(request), '\n'), 250);
  // The total is 1 until the rows have been counted. After that a report comes per hundred rows,
  // at 0, 100 and 200, and the footer's report makes up the rest.
  EXPECT_EQ(progress_->Take(), (ProgressReports{{kRunning, 0, 1, "Preparing to export..."},
                                                {kRunning, 0, 1, "Initializeing variables..."},
                                                {kRunning, 0, 250, "Writing header..."},
                                                {kRunning, 0, 250, "Writing rows..."},
                                                {kRunning, 100, 250, "Writing rows..."},
                                                {kRunning, 200, 250, "Writing rows..."},
                                                {kRunning, 250, 250, "Writing footer..."},
                                                {kEnded, 250, 250, "Operation complete."}}));
}

TEST_F(TemplateExportTest, GoesOnWithoutStatistics) {
  StoreTwoTraces();
  proxy_.Fail(RequestCode::kTraceStatistics, E_FAIL);
  // Without statistics the header's times are empty and its row count is 1, yet the rows are
  // complete: the break, 1.5 and 2.5.
  EXPECT_EQ(Export(Request({u"flow"}, u"{value};",
                           {{"KeldrinHeaderFormat", VarData(u"[{startTime}{endDate}]{rows} ")}})),
            "[]1 ;1.5;2.5;");
}

TEST_F(TemplateExportTest, ABadRequestLeavesTheFileAlone) {
  WriteFile(path_, "precious");
  // One field is wrong at a time: a count that is below one, empty or larger than the list of one
  // trace, or a value of the wrong type.
  const std::pair<const char*, VarData> faults[] = {
      {"NumTraces", Num(0.9)},         {"NumTraces", VarData()},     {"NumTraces", Num(2)},
      {"NumTraces", Num(1e18)},        {"Traces", Num(1)},           {"Delimiter", Num(1)},
      {"KeldrinFooterFormat", Num(1)}, {"T1Fraction", VarData(u"x")}};
  for (const auto& fault : faults) {
    EXPECT_EQ(Run(Request({u"flow"}, u"", {fault})), E_INVALIDARG) << fault.first;
    // A single report shows that the run ended at its first stage. Take also empties the list for
    // the next fault.
    EXPECT_EQ(progress_->Take().size(), 1U);
  }
  NamedTable other = Request({u"flow"}, u"");
  other.SetHeader("Archive");
  EXPECT_EQ(Run(other), E_INVALIDARG);
  EXPECT_EQ(editor_->Keldrin4Export(nullptr), E_INVALIDARG);

  // The database is opened before the file is touched. The one look at the file below covers all
  // the runs above as well.
  proxy_.Fail(RequestCode::kOpenDataBase, E_ACCESSDENIED);
  EXPECT_EQ(Run(Request({u"flow"}, u"")), E_ACCESSDENIED);
  EXPECT_EQ(ReadFile(path_), "precious");
}

TEST_F(TemplateExportTest, ATemplateErrorKeepsWhatWasWritten) {
  StoreTwoTraces();
  const VarData header(u"head ");
  // No points means no rows, so the unknown variable in the row template is not looked up.
  EXPECT_EQ(Export(Request({u"missing"}, u"{unknown}", {{"KeldrinHeaderFormat", header}})),
            "head ");
  // A row is expanded as a whole before it is written, so the x in front of the error does not
  // reach the file.
  EXPECT_EQ(Run(Request({u"flow"}, u"x{unknown}", {{"KeldrinHeaderFormat", header}})),
            E_INVALIDARG);
  EXPECT_EQ(ReadFile(path_), "head ");
  // {row} has no value in the footer. By then the rows are in the file, the break's as an empty
  // text.
  EXPECT_EQ(Run(Request({u"flow"}, u"{value}", {{"KeldrinFooterFormat", VarData(u"{row}")}})),
            E_INVALIDARG);
  EXPECT_EQ(ReadFile(path_), "1.52.5");
}

TEST_F(TemplateExportTest, FailsIfTheFileCannotBeWritten) {
  StoreTwoTraces();
  // The short row is lost only when the file is closed.
  for (const char16_t* row : {u"x", u"{repeat(#,0,99999,x)}"}) {
    // On Linux /dev/full can be opened but refuses data as if the disk were full; the other path
    // cannot even be created.
    for (const char16_t* path : {u"/dev/full", u"/no/such/folder/file"}) {
      EXPECT_EQ(Run(Request({u"flow"}, row, {{"Destination", VarData(path)}})), E_FAIL);
      // A failed export sends no closing report, so the caller learns of the failure from the
      // HRESULT alone.
      EXPECT_EQ(progress_->Take().back().state, kRunning);
    }
  }
}

TEST_F(TemplateExportTest, AFailedReadIsNotTheEndOfTheTrace) {
  StoreTwoTraces();
  StoreLongTrace(20'000);
  // The outage begins with 100 rows written and thousands still to come. If the failed read passed
  // for the end of the trace, the run would return S_OK with a short file.
  progress_->OnReport([this](const ProgressReport& report) {
    if (report.complete == 100) proxy_.BeginOutage();
    return S_OK;
  });
  // The first trace is in the cache once it has been counted.
  EXPECT_EQ(Run(Request({u"flow", u"long"}, u"{value}\n")), ZELTO_E_DISCONNECTED);
}

TEST_F(TemplateExportTest, TheWaitForATraceHasAnEnd) {
  StoreTwoTraces();
  const NamedTable request =
      Request({u"flow"}, u"{value}", {{"KeldrinFooterFormat", VarData(u"end")}});
  const auto export_stalled_until = [&](const auto& relief) {
    proxy_.ClearRules();
    proxy_.Hold(Match(RequestCode::kOpenTraces).Always());
    // Run blocks until the relief, so it needs its own thread; a deferred task would not start
    // before get(), and WaitForHeld would have nothing to wait for.
    auto result = std::async(std::launch::async, [&] { return Run(request); });
    EXPECT_TRUE(proxy_.WaitForHeld());
    relief();
    return result.get();
  };

  // A trace that the server refuses counts as one without points, so only the footer is written.
  proxy_.Fail(Match(RequestCode::kOpenTraces).Always(), E_ACCESSDENIED);
  EXPECT_EQ(Export(request), "end");

  // A cancel ends the wait for the trace, and the export finishes with its footer and S_OK; an
  // outage, below, is an error.
  EXPECT_EQ(export_stalled_until([&] { editor_->Cancel(); }), S_OK);
  EXPECT_EQ(ReadFile(path_), "end");

  proxy_.ReleaseHeld();
  EXPECT_EQ(export_stalled_until([&] { proxy_.BeginOutage(); }), ZELTO_E_DISCONNECTED);
}

class TemplateExportOfARemovedTraceTest : public TemplateExportTest,
                                          public testing::WithParamInterface<Removal> {};

TEST_P(TemplateExportOfARemovedTraceTest, FailsWhereTheTraceLostItsPages) {
  constexpr int kCount = 5000;
  StoreLongTrace(kCount);
  // On a grid, so that no count of the points has cached the pages before the rows read them.
  const NamedTable request =
      Request({u"long"}, u"{value}\n", {{"InterpType", Num(2)}, {"TimeInterval", Num(1)}});
  // exchange makes the removal happen once, even if 100 is reported again.
  progress_->OnReport([this, removed = false](const ProgressReport& report) mutable {
    if (report.complete == 100 && !std::exchange(removed, true)) {
      EXPECT_EQ(Remove(GetParam(), u"long"), S_OK);
    }
    return S_OK;
  });
  EXPECT_EQ(Run(request), ZELTO_E_READ_FAILED);
  EXPECT_EQ(progress_->Take().back().state, kRunning);
  // The rows written before the removal stay in the file, but the run must fail before it reaches
  // the last of them.
  const auto rows = std::ranges::count(ReadFile(path_), '\n');
  EXPECT_GE(rows, 100);
  EXPECT_LT(rows, kCount);
}

INSTANTIATE_TEST_SUITE_P(, TemplateExportOfARemovedTraceTest, testing::ValuesIn(kRemovals),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace jxhist::test
