/*
 * Runs the editor's Archive against a server behind proxy_, which can replace, fail or cut single
 * replies, and checks the result code, the progress reports and the copied points. A run sends a
 * start request, then steps until the work is complete, and a stop once the start has succeeded.
 * The fixture stores one trace and archives to the database "copy", which ReadCopy opens as a
 * client would.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "harness/editor_fixture.h"
#include "support/ticks.h"

namespace jxhist::test {
namespace {

using enum ProgressState;

constexpr std::uint64_t kStart = 133'000'000'000'000'000;

// Stands in for the server's answer to a step. Sent in answer to the start request it is a
// well-formed table of the wrong kind.
Proxy::Responder StepReply(double complete, double total) {
  return TableReply(Table("ProgressBar", {{"Complete", VarData::FromDouble(complete)},
                                          {"Total", VarData::FromDouble(total)},
                                          {"Description", VarData(u"step")}}));
}

class TraceArchiveTest : public EditorFixture {
 protected:
  TraceArchiveTest() { Store(u"level", points_); }

  // Clears the recorded requests first, so that Steps and Stops count the latest run only.
  HRESULT Archive() {
    proxy_.ClearRequests();
    return editor_->Archive(&request_);
  }

  Points ReadCopy() {
    TestTrace copy;
    ComPtr<IZeltoTrace> trace;
    EXPECT_EQ(NewZeltoTraceEx(0, Name(u"level").c_str(), copy.receiver.get(), trace.Put(),
                              proxy_.computer().c_str(), u"copy"),
              S_OK);
    copy.object = trace.As<IZeltoTraceExRs>();
    // The breaks are dropped because points_ has none, while a stored trace begins with one.
    return WithoutBreaks(Read(copy));
  }

  std::size_t Steps() const { return proxy_.Count(RequestCode::kArchiveStep); }
  std::size_t Stops() const { return proxy_.Count(RequestCode::kArchiveStop); }

  // Initialized before the constructor's body runs, which stores these points.
  const Points points_ = {Number(1, kStart), Number(2, kStart + kSecond)};
  // One unit for the trace and one for its page.
  const ProgressReport completion_{kEnded, 2, 2, "Operation complete."};
  NamedTable request_ = Table("Archive", {{"DestinationPath", VarData(u"copy")}});
};

TEST_F(TraceArchiveTest, CopiesTheTracesAndRelaysTheServersProgress) {
  // The stop is sent after a complete run too, but its failure does not spoil the result.
  proxy_.Fail(RequestCode::kArchiveStop, E_FAIL);
  EXPECT_EQ(Archive(), S_OK);
  // The total is a placeholder of 100 until a step brings the server's own, here 2.
  EXPECT_EQ(progress_->Take(), (ProgressReports{{kRunning, 0, 100, "Connecting..."},
                                                {kRunning, 0, 100, "Preparing to archive..."},
                                                {kRunning, 0, 100, "Archiving..."},
                                                {kRunning, 2, 2, "Archiving..."},
                                                completion_}));
  EXPECT_EQ(Stops(), 1);
  EXPECT_EQ(ReadCopy(), points_);
}

TEST_F(TraceArchiveTest, NeedsNoCallback) {
  ComPtr<IKeldrinEdit> editor;
  ASSERT_EQ(NewKeldrinEdit(proxy_.computer().c_str(), u"plant", nullptr, editor.Put()), S_OK);
  EXPECT_EQ(editor->Archive(&request_), S_OK);
  EXPECT_EQ(ReadCopy(), points_);
}

TEST_F(TraceArchiveTest, AnEarlyCancelWaitsForTheArchiveAndStopsOnlyThatOne) {
  // A cancel with no archive running is remembered. DBStatistics neither fails from it nor uses it
  // up.
  editor_->Cancel();
  NamedTable statistics("");
  EXPECT_EQ(editor_->DBStatistics(&statistics), S_OK);

  // The archive is started, hence the total of 2 and the one stop, but the cancel is seen before
  // the first step. It is then spent, and the next run succeeds.
  EXPECT_EQ(Archive(), E_ABORT);
  EXPECT_EQ(progress_->Take().back(), (ProgressReport{kFailed, 0, 2, "Operation cancelled."}));
  EXPECT_EQ(Steps(), 0);
  EXPECT_EQ(Stops(), 1);

  EXPECT_EQ(Archive(), S_OK);
}

TEST_F(TraceArchiveTest, TheCallbackAbortsOnlyAtAStep) {
  proxy_.Answer(RequestCode::kArchiveStep, StepReply(1, 7));
  // E_ABORT is returned for the earlier reports as well, yet the run goes on until a step has been
  // answered. The last report takes its total of 7 from that step but puts the completed part back
  // to 0.
  progress_->OnReport([](const ProgressReport&) { return E_ABORT; });
  EXPECT_EQ(Archive(), E_ABORT);
  EXPECT_EQ(progress_->Take().back(), (ProgressReport{kFailed, 0, 7, "Operation cancelled."}));
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(Stops(), 1);
}

TEST_F(TraceArchiveTest, OutlastsAStrangeStepAndACallbackThatThrows) {
  // The first step gets a table with another header. It is passed over without a report, and the
  // second step, answered by the server, completes the run; hence two steps but the usual five
  // reports.
  proxy_.Answer(RequestCode::kArchiveStep, TableReply(Table("DBStatistics")));
  progress_->OnReport([](const ProgressReport&) -> HRESULT { throw std::runtime_error("bug"); });
  EXPECT_EQ(Archive(), S_OK);
  EXPECT_EQ(Steps(), 2);
  const ProgressReports reports = progress_->Take();
  ASSERT_EQ(reports.size(), 5);
  EXPECT_EQ(reports.back(), completion_);
}

// A stop is due only if the start succeeded, so the first three cases expect none. In the last two
// the first step has already given the total of 7, which the failure report keeps.
TEST_F(TraceArchiveTest, AFailureEndsTheRunAndStopsOneThatHasStarted) {
  constexpr RequestCode kBegin = RequestCode::kArchiveStart;
  const Match second_step = Match(RequestCode::kArchiveStep).Nth(2);
  const struct {
    std::function<void()> sabotage;
    HRESULT result;
    const char* digits;
    double total;
    std::size_t stops;
  } cases[] = {
      {[&] { proxy_.Fail(kBegin, E_ACCESSDENIED); }, E_ACCESSDENIED, "80070005", 0, 0},
      {[&] { proxy_.Answer(kBegin, StepReply(0, 9)); }, E_FAIL, "80004005", 0, 0},
      {[&] { proxy_.Answer(kBegin, HexReply("07 30")); }, ZELTO_E_BAD_REPLY, "8abc0019", 0, 0},
      {[&] { proxy_.Fail(second_step, E_ACCESSDENIED); }, E_ACCESSDENIED, "80070005", 7, 1},
      {[&] { proxy_.Answer(second_step, HexReply("")); }, ZELTO_E_BAD_REPLY, "8abc0019", 7, 1},
  };
  for (const auto& [sabotage, result, digits, total, stops] : cases) {
    proxy_.ClearRules();
    // Set before the sabotage, so that the first step reports 1 of 7 and the run needs a second
    // one to fail at.
    proxy_.Answer(RequestCode::kArchiveStep, StepReply(1, 7));
    sabotage();
    EXPECT_EQ(Archive(), result);
    // The code is printed with 16 digits, filled up with zeros and not with the sign:
    // E_ACCESSDENIED gives 0x0000000080070005.
    EXPECT_EQ(progress_->Take().back(),
              (ProgressReport{kFailed, 0, total,
                              std::string("Operation failed with code: 0x00000000") + digits}));
    EXPECT_EQ(Stops(), stops);
  }
}

TEST_F(TraceArchiveTest, ARunThatWasCutCanBeRepeated) {
  proxy_.CutAfter(RequestCode::kArchiveStep);
  EXPECT_EQ(Archive(), ZELTO_E_DISCONNECTED);
  // Repeated until it succeeds, since the connection may need time to come back. The comparison
  // below also shows that no point is stored twice.
  EXPECT_TRUE(WaitUntil([&] { return Archive() == S_OK; }));
  EXPECT_EQ(ReadCopy(), points_);
}

}  // namespace
}  // namespace jxhist::test
