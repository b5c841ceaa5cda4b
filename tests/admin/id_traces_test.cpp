#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "VQComponents/vqcom/flexdata/rv_flex.h"
#include "VQComponents/vqcom/include/vqcom/vqstr.h"
#include "admin/browser_fixture.h"
#include "harness/wait.h"
#include "support/hex.h"
#include "support/ticks.h"

namespace jxhist::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr std::int32_t kEnds = 0;
constexpr std::int32_t kStarts = 1;

// An attribute's name, and its flex image without the length.
using Attribute = std::pair<const char*, std::string>;

Attribute LogId(const std::string& words, const std::string& type = "0003") {
  return {"Log ID", "0008 0100 06000000" + type + "02000000" + words};
}

const Attribute kBatchA{"Batch ID", "000A 02000000 4100 E400"};
const Attribute kBatchB{"Batch ID", "000A 01000000 4200"};
const Attribute kNoTraces{"Traces", "0008 0100 06000000 000A 00000000"};
const Attribute kTracesPQ{"Traces", "0008 0100 06000000 000A 02000000 01000000 7000 01000000 7100"};

// A quarter of a second past that second of 2024.
constexpr std::uint64_t At(std::uint64_t second) {
  return 133'485'408'002'500'000 + second * kSecond;
}

Point Bytes(ByteSpan bytes, std::uint64_t second) {
  Point point{.time = At(second)};
  point.value.SetRaw(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return point;
}

Point IdValue(std::int32_t event, std::uint64_t second,
              std::initializer_list<Attribute> attributes) {
  CRvFlex value(event);
  for (const auto& [name, hex] : attributes) {
    auto image = FromHex("00000000" + hex);
    image[0] = static_cast<std::uint8_t>(image.size());
    SequentialStream stream{MessageBuffer(image)};
    CRvFlex attribute;
    CVQCStr key(name);
    EXPECT_EQ(attribute.Read(&stream), S_OK) << hex;
    EXPECT_EQ(value.SetAttribute(&key, &attribute), S_OK);
  }
  SequentialStream stream;
  EXPECT_EQ(value.Write(&stream), S_OK);
  return Bytes(stream.buffer().Bytes(), second);
}

class IdTracesTest : public BrowserFixture {
 protected:
  static constexpr char16_t kBatches[] = u"_IDTraces\\batches";

  void StoreOneId(std::u16string_view trace = kBatches) const {
    Store(trace, {IdValue(2, 1, {LogId("07000000 00000000"), kNoTraces})});
  }

  void AwaitConnection() const {
    ASSERT_TRUE(WaitUntil([&] { return browser_->SetCurrentFolder(u"\\") == S_OK; }));
  }

  const std::string one_id_ = R"(24 {0000000000000007} = 0000000000000007;;;\\srv\plant;)";
};

TEST_F(IdTracesTest, ListsEachIdOnceWithItsTimesAndTraces) {
  const Attribute first = LogId("02000000 01000000");
  Store(kBatches,
        {
            IdValue(kStarts, 1, {first, kTracesPQ}),
            IdValue(kStarts, 2, {LogId("ABCDEFFF 00000000"), kBatchB, kNoTraces}),
            Break(At(3)),
            IdValue(kEnds, 4, {first, kBatchA, kNoTraces}),
            IdValue(2, 5, {first, kBatchB}),
            IdValue(kEnds, 6, {LogId("00000000 000000F0", "0103")}),
            // None of these has a log ID.
            IdValue(kStarts, 7, {{"Log ID", "0003 09000000"}, kNoTraces}),
            IdValue(kStarts, 8, {{"Log ID", "0008 0100 06000000 0003 01000000 09000000"}}),
            IdValue(kStarts, 9, {LogId("00000000 00000000", "0009"), kNoTraces}),
            IdValue(kStarts, 10, {kNoTraces}),
            Number(1, At(11)),
        });
  const auto ids = ElementsAre(
      R"(24 B{00000000FFEFCDAB} = 00000000FFEFCDAB;01/01/24 00:00:02.250;;\\srv\plant;)",
      R"(24 Aä{0000000100000002} = 0000000100000002;)"
      R"(01/01/24 00:00:01.250;01/01/24 00:00:04.250;\\srv\plant;p;q;)",
      R"(24 {F000000000000000} = F000000000000000;;01/01/24 00:00:06.250;\\srv\plant;)");
  EXPECT_THAT(List(Name(kBatches)), ids);
  EXPECT_THAT(ListLeaves(Name(kBatches)), ids);
}

TEST_F(IdTracesTest, ExpandsOnlyWhatHasThePrefixAndKeepsWhatIsMalformed) {
  for (const auto* trace : {u"_A", u"_IDTraces", u"_idtracesZ"}) StoreOneId(trace);
  Store(u"_IDTraces\\broken", {IdValue(kStarts, 1, {LogId("01000000 00000000"), kNoTraces}),
                               Bytes(FromHex("FF000000 0003"), 2)});

  EXPECT_THAT(List(Name(u"_IDTraces")), ElementsAre(R"(2 \\srv\plant\_IDTraces\broken)"));
  EXPECT_THAT(List(Name(u"_IDTraces\\broken")), IsEmpty());
  EXPECT_THAT(List(Name(u"_idtracesZ")), IsEmpty());
  EXPECT_THAT(ListLeaves(u"\\"),
              ElementsAre(R"(2 \\srv\plant\_A)", one_id_, R"(2 \\srv\plant\_IDTraces\broken)",
                          R"(2 \\srv\plant\_idtracesZ)"));
}

TEST_F(IdTracesTest, DoesNotWaitForATraceThatTheServerRefuses) {
  StoreOneId();
  proxy_.Fail(Match(RequestCode::kOpenTraces).Always(), E_ACCESSDENIED);
  proxy_.Fail(Match(RequestCode::kOpenTrace).Always(), E_ACCESSDENIED);
  EXPECT_THAT(ListLeaves(u"\\"), ElementsAre(R"(2 \\srv\plant\_IDTraces\batches)"));
}

TEST_F(IdTracesTest, FailsIfTheConnectionIsLostWhileItReads) {
  Points pages;
  for (std::int32_t i = 2; i < 500; ++i) {
    pages.push_back(IdValue(i, i, {LogId("07000000 00000000"), kNoTraces}));
  }
  Store(kBatches, pages);
  const std::u16string folder = Name(kBatches);
  for (const bool leaves : {true, false}) {
    proxy_.CutBefore(Match(RequestCode::kGetPage).Nth(2));
    const HRESULT result = leaves ? browser_->SetCurrentFolderToLeaf(folder.c_str())
                                  : browser_->SetCurrentFolder(folder.c_str());
    EXPECT_EQ(result, ZELTO_E_DISCONNECTED);
    EXPECT_THAT(Entries(), IsEmpty());
    AwaitConnection();
  }
  EXPECT_THAT(List(folder), ElementsAre(one_id_));
}

TEST_F(IdTracesTest, ACancelEndsTheWaitForTheTraceAndNoLaterOne) {
  StoreOneId();
  proxy_.Hold(RequestCode::kOpenTraces);
  editor_->Cancel();
  EXPECT_EQ(browser_->SetCurrentFolder(Name(kBatches).c_str()), E_ABORT);
  proxy_.ReleaseHeld();

  NamedTable archive = Table("Archive", {{"DestinationPath", VarData(u"copy")}});
  EXPECT_EQ(editor_->Archive(&archive), S_OK);
}

}  // namespace
}  // namespace jxhist::test
