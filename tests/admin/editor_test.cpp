#include <gmock/gmock.h>

#include <array>
#include <functional>
#include <stdexcept>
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

}  // namespace
}  // namespace jxhist::test
