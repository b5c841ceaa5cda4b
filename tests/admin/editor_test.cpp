#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "harness/editor_fixture.h"
#include "harness/wait.h"

namespace jxhist::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class EditorTest : public EditorFixture {
 protected:
  HRESULT AskStatistics() {
    NamedTable statistics("");
    return editor_->DBStatistics(&statistics);
  }

  // Has the server seem to answer the version query with `body`.
  void AnswerVersion(const Match& query, const std::vector<std::uint8_t>& body) {
    proxy_.Answer(query, [body](const Message& request) {
      return ServerMessage(request.id(), ReplyCode::kServerVersion, body);
    });
  }

  ProgressReport Refusal(const std::string& before, const std::string& after = ".") const {
    return {ProgressState::kFailed, 0, 1, before + ToUtf8(proxy_.computer()) + after};
  }
};

TEST_F(EditorTest, NeedsBothNamesAndAStartedLibrary) {
  const auto create = [](const char16_t* server, const char16_t* database) {
    auto* editor = reinterpret_cast<IKeldrinEdit*>(&server);
    const HRESULT result = NewKeldrinEdit(server, database, nullptr, &editor);
    EXPECT_EQ(editor, nullptr);
    return result;
  };
  EXPECT_EQ(create(nullptr, u"plant"), E_INVALIDARG);
  EXPECT_EQ(create(u"host", u""), E_INVALIDARG);
  EXPECT_EQ(NewKeldrinEdit(u"host", u"plant", nullptr, nullptr), E_INVALIDARG);

  editor_.Reset();
  ZeltoTraceCleanup();
  EXPECT_EQ(create(u"host", u"plant"), E_UNEXPECTED);
}

TEST_F(EditorTest, IsOneObjectBehindAllItsInterfaces) {
  const void* editor = editor_.get();
  EXPECT_EQ(editor_.As<IUnknown>().get(), editor);
  EXPECT_EQ(editor_.As<IKeldrinEdit>().get(), editor);
  EXPECT_EQ(editor_.As<IKeldrinEdit2>().get(), editor);
  EXPECT_FALSE(editor_.As<IZeltoTrace>());
}

TEST_F(EditorTest, RefusesEveryOperationOnAnOldServer) {
  AnswerVersion(RequestCode::kServerVersion, {9, 1});
  NamedTable table("");
  const struct {
    const char* subject;
    std::function<HRESULT()> run;
  } operations[] = {
      {"Archiving Trace", [&] { return editor_->Archive(&table); }},
      {"DeleteTrace", [&] { return editor_->DeleteTraces(&table); }},
      {"Delete database", [&] { return editor_->DeleteDatabase(); }},
      {"Compact database", [&] { return editor_->CompactDatabase(); }},
      {"Rename trace", [&] { return editor_->RenameTraces(&table); }},
      {"Get trace property", [&] { return editor_->TraceStatistics(&table, &table); }},
      {"Get database property", [&] { return editor_->DBStatistics(&table); }},
      {"Get trace names property", [&] { return editor_->TraceNames(&table); }},
  };
  for (const auto& [subject, run] : operations) {
    EXPECT_EQ(run(), ZELTO_E_NOT_SUPPORTED) << subject;
    EXPECT_THAT(progress_->Take(),
                ElementsAre(Refusal(std::string(subject) + " is not supported for ")));
  }
  EXPECT_EQ(proxy_.Count(RequestCode::kServerVersion), 1);
}

TEST_F(EditorTest, AsksForTheVersionUntilItHasRead) {
  AnswerVersion(RequestCode::kServerVersion, {2});
  proxy_.Fail(Match(RequestCode::kServerVersion).Nth(2), E_FAIL);
  EXPECT_EQ(AskStatistics(), ZELTO_E_NOT_SUPPORTED);
  EXPECT_EQ(AskStatistics(), ZELTO_E_NOT_SUPPORTED);
  EXPECT_EQ(proxy_.Count(RequestCode::kDBStatistics), 0);
  EXPECT_EQ(AskStatistics(), S_OK);
}

TEST_F(EditorTest, AsksForTheVersionAgainAfterTheConnectionIsLostDuringTheQuery) {
  proxy_.CutBefore(RequestCode::kServerVersion);
  EXPECT_EQ(AskStatistics(), ZELTO_E_DISCONNECTED);
  EXPECT_THAT(progress_->Take(), ElementsAre(Refusal("Keldrin database on ", " is disconnected.")));

  EXPECT_TRUE(WaitUntil([&] { return AskStatistics() == S_OK; }));
  EXPECT_EQ(AskStatistics(), S_OK);
  EXPECT_EQ(proxy_.Count(RequestCode::kServerVersion), 2);
}

TEST_F(EditorTest, ReportsWhyItCouldNotConnect) {
  proxy_.Fail(RequestCode::kOpenDataBase, E_ACCESSDENIED);
  EXPECT_EQ(AskStatistics(), E_ACCESSDENIED);
  proxy_.BeginOutage();
  EXPECT_EQ(AskStatistics(), ZELTO_E_DISCONNECTED);
  EXPECT_THAT(progress_->Take(), ElementsAre(ProgressReport{ProgressState::kFailed, 0, 1,
                                                            "Unknown error (0x80070005)."},
                                             Refusal("Keldrin database on ", " is disconnected.")));
}

TEST_F(EditorTest, OpensTheDatabaseOnceForEachConnection) {
  EXPECT_EQ(proxy_.ConnectionCount(), 0);
  EXPECT_EQ(AskStatistics(), S_OK);
  proxy_.CutAfter(RequestCode::kDBStatistics);
  EXPECT_EQ(AskStatistics(), ZELTO_E_DISCONNECTED);
  EXPECT_EQ(proxy_.Count(RequestCode::kOpenDataBase), 1);

  EXPECT_TRUE(WaitUntil([&] { return AskStatistics() == S_OK; }));
  EXPECT_EQ(proxy_.Count(RequestCode::kOpenDataBase), 2);
  EXPECT_EQ(proxy_.Count(RequestCode::kServerVersion), 1);
  EXPECT_THAT(progress_->Take(), IsEmpty());
}

TEST_F(EditorTest, GivesBackItsCallbackAndItsConnection) {
  EXPECT_EQ(AskStatistics(), S_OK);
  editor_.Reset();
  EXPECT_EQ(progress_->AddRef(), 2);
  progress_->Release();
  EXPECT_TRUE(WaitUntil([&] { return proxy_.ConnectionCount() == 0; }));
}

TEST_F(EditorTest, SendsNothingForATableOfTheWrongType) {
  ASSERT_EQ(AskStatistics(), S_OK);
  proxy_.ClearRequests();
  NamedTable other("ProgressBar");
  for (NamedTable* request : {&other, static_cast<NamedTable*>(nullptr)}) {
    EXPECT_EQ(editor_->DeleteTraces(request), E_INVALIDARG);
    EXPECT_EQ(editor_->RenameTraces(request), E_INVALIDARG);
    EXPECT_EQ(editor_->TraceStatistics(request, &other), E_INVALIDARG);
    EXPECT_EQ(editor_->Archive(request), E_INVALIDARG);
    EXPECT_THAT(progress_->Take(),
                ElementsAre(ProgressReport{ProgressState::kFailed, 0, 0,
                                           "Operation failed with code: 0x0000000080070057"}));
  }
  NamedTable statistics_request("TraceStatisticsRequest");
  EXPECT_EQ(editor_->TraceStatistics(&statistics_request, nullptr), E_INVALIDARG);
  EXPECT_EQ(editor_->DBStatistics(nullptr), E_INVALIDARG);
  EXPECT_EQ(editor_->TraceNames(nullptr), E_INVALIDARG);
  NamedTable by_id("DeleteTracesByID");
  EXPECT_EQ(editor_->DeleteTraces(&by_id), E_NOTIMPL);
  EXPECT_EQ(proxy_.Count(Match([](const Message&) { return true; })), 0);
}

}  // namespace
}  // namespace jxhist::test
