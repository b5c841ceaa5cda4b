/*
 * Tests the editor's folder browser, both against handmade replies and against traces stored on a
 * real test server. For the handmade ones the proxy answers the folder request with bytes given in
 * hex, which shows how entries are decoded, which fields are handed out and which replies are
 * refused. The other tests set a folder, read the listing to its end and check when the browser
 * reuses a listing or asks again.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "admin/browse/folder_entry.h"
#include "admin/browser_fixture.h"
#include "support/hex.h"

namespace jxhist::test {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;

// Every field, with rubbish in the name slots, four more fixed bytes and two after the names.
constexpr std::string_view kFullEntry =
    "52000000 40000000"
    "FF3E0000 EFBEADDE 4B00 0000 5A00 01020304 1112 2122 EFBEADDE 3132 4142"
    "5152535455565758 6162636465666768 7172737475767778 EFBEADDE 8182 FFFFFFFF"
    "18 61 62 63 00  00000000  08 7A 00  FFFF";

class BrowserTest : public BrowserFixture {
 protected:
  // Lists a folder for which the server seems to send `body`.
  HRESULT ListReply(const std::string& body) {
    proxy_.Answer(RequestCode::kSetCurrentFolder,
                  [body](const Message& request) { return SuccessReply(request, FromHex(body)); });
    // A new browser holds no listing, so it has to send the request that the rule above answers.
    browser_ = NewBrowser();
    return browser_->SetCurrentFolder(u"abc");
  }

  std::string CurrentFolder() const {
    BSTR path = nullptr;
    EXPECT_EQ(browser_->GetCurrentFolder(&path), S_OK);
    return Take(path);
  }

  void StoreTraces() const {
    // "boiler.valve" is both a trace and the parent of another, which gives the listing an entry
    // of a mixed kind.
    for (const auto* trace : {u"boiler.level", u"boiler.valve", u"boiler.valve.open", u"flow"}) {
      Store(trace, {Number(1, 10)});
    }
  }
};

TEST_F(BrowserTest, ReadsEveryFieldOfLongAndShortEntries) {
  ASSERT_EQ(ListReply("02000000" + std::string(kFullEntry) +
                      "1B000000 14000000 8B000000 EFBEADDE 4100 4200 4300 00000000 1112 08 79 00"),
            S_OK);
  EXPECT_THAT(Hex(proxy_.Requests(RequestCode::kSetCurrentFolder).at(0).body()),
              EndsWith("18 61 62 63 00"));

  BrowseItem item;
  ASSERT_EQ(browser_->GetNextItem(kAllFields, &item), S_OK);
  EXPECT_EQ(item.mask, 0x3EFF);
  EXPECT_EQ(Take(item.name), "abc");
  // The second name was sent with no characters and comes back as an empty text. In the next entry
  // it was not sent at all, and the pointer is null.
  EXPECT_EQ(Take(item.secondName), "");
  EXPECT_EQ(Take(item.thirdName), "z");
  // The third unit was sent as "Z", but it follows a zero and is cleared.
  EXPECT_THAT(item.code, ElementsAre(u'K', 0, 0));
  // Numbers are sent with the low byte first: 01 02 03 04 is read as 0x04030201.
  EXPECT_EQ(item.number, 0x04030201);
  EXPECT_THAT((std::vector{item.word1, item.kind, item.word2, item.word3, item.word4}),
              ElementsAre(0x1211, 0x2221, 0x3231, 0x4241, 0x8281));
  EXPECT_THAT((std::vector{item.value1, item.value2, item.value3}),
              ElementsAre(0x5857565554535251, 0x6867666564636261, 0x7877767574737271));

  ASSERT_EQ(browser_->GetNextItem(kAllFields, &item), S_OK);
  EXPECT_EQ(Take(item.name), "y");
  EXPECT_EQ(item.secondName, nullptr);
  EXPECT_THAT(item.code, ElementsAre(u'A', u'B', u'C'));
  // The fixed part of the second entry ends before this field, which then reads as zero.
  EXPECT_EQ(item.kind, 0);

  EXPECT_EQ(browser_->GetNextItem(kAllFields, &item), E_FAIL);
  // The failed call leaves the mask of the previous entry, so callers must go by the result.
  EXPECT_EQ(item.mask, 0x8B);
}

// The browser cuts the code at its first zero, as the test above shows; the listing keeps it whole.
TEST(FolderListingTest, KeepsTheCodeAsTheServerSentIt) {
  const std::vector<std::uint8_t> body = FromHex("01000000" + std::string(kFullEntry));
  ByteReader reply(body);
  const Listing listing = ReadListing(reply);
  ASSERT_TRUE(reply.ok());
  ASSERT_EQ(listing.size(), 1U);
  EXPECT_THAT(listing[0].fields.code, ElementsAre(u'K', 0, u'Z'));
}

TEST_F(BrowserTest, HandsOutOnlyTheSelectedFields) {
  ASSERT_EQ(ListReply("01000000" + std::string(kFullEntry)), S_OK);
  char16_t own[] = u"own";
  BrowseItem item{.name = own, .code = {1, 2, 3}, .number = 7, .secondName = own, .thirdName = own};
  // The entry was sent with the mask 0x3EFF, which lacks 0x100. The result holds the fields that
  // are both asked for and present, here a single one.
  ASSERT_EQ(browser_->GetNextItem(BrowseItem::kWord3 | 0x100, &item), S_OK);
  EXPECT_EQ(item.mask, BrowseItem::kWord3);
  EXPECT_EQ(item.word3, 0x4241);
  // The name and second name are cleared even though they were not asked for, while the third name
  // and the number keep their old values. A caller must free its texts before it reuses an item.
  // Here they are a plain array and need no freeing.
  EXPECT_EQ(item.name, nullptr);
  EXPECT_EQ(item.secondName, nullptr);
  EXPECT_EQ(item.thirdName, own);
  // Only the first unit is cleared, enough to make the code read as empty.
  EXPECT_THAT(item.code, ElementsAre(0, 2, 3));
  EXPECT_EQ(item.number, 7);
}

TEST_F(BrowserTest, ListsNothingOfAMalformedReply) {
  const struct {
    const char* flaw;
    std::string body;
  } replies[] = {
      {"no count", "0100"},
      {"huge count", "FFFFFFFF 04000000 00000000"},
      {"an entry too few", "02000000" + std::string(kFullEntry)},
      {"entry passes the reply", "01000000 05000000 00000000"},
      {"entry too short for its header", "01000000 02000000 00000000"},
      {"fixed part passes the entry", "01000000 04000000 04000000 00000000"},
      {"name is missing", "01000000 08000000 04000000 00100000"},
      {"name passes the entry", "01000000 0A000000 04000000 01000000 18 61 62 63 00"},
  };
  for (const auto& [flaw, body] : replies) {
    EXPECT_EQ(ListReply(body), ZELTO_E_BAD_REPLY) << flaw;
    // Nothing is kept from before the flaw either: where an entry is missing, the good one ahead
    // of it is not listed.
    EXPECT_THAT(Entries(), IsEmpty()) << flaw;
  }
}

TEST_F(BrowserTest, WalksTheFoldersOfTheServer) {
  StoreTraces();
  const std::u16string computer = u"\\\\" + proxy_.computer();
  EXPECT_THAT(List(u"\\\\"), ElementsAre(R"(1 \\srv)"));
  EXPECT_THAT(List(computer), ElementsAre(R"(1 \\srv\plant)"));
  EXPECT_THAT(List(computer + u"\\plant"),
              ElementsAre(R"(1 \\srv\plant\boiler)", R"(2 \\srv\plant\flow)"));
  // Kind 1 has only children, kind 2 is a trace, and 3 is both, as 1 + 2.
  EXPECT_THAT(List(Name(u"boiler")),
              ElementsAre(R"(2 \\srv\plant\boiler.level)", R"(3 \\srv\plant\boiler.valve)"));
  EXPECT_THAT(ListLeaves(Name(u"boiler.valve")),
              ElementsAre(R"(2 \\srv\plant\boiler.valve)", R"(2 \\srv\plant\boiler.valve.open)"));
  // The leaf listing just made has not changed the current folder, which is still that of the last
  // SetCurrentFolder call.
  EXPECT_EQ(CurrentFolder(), ToUtf8(Name(u"boiler")));
}

TEST_F(BrowserTest, AsksAgainUnlessItHoldsTheListingOfThatFolder) {
  StoreTraces();
  const auto boiler = List(Name(u"boiler"));
  EXPECT_EQ(List(Name(u"BOILER")), boiler);
  // Two listings but one request: the second was served from the first, although the case of the
  // name differs.
  EXPECT_EQ(proxy_.Count(RequestCode::kSetCurrentFolder), 1);

  EXPECT_NE(ListLeaves(Name(u"boiler")), boiler);
  // The leaf listing has replaced the one held for this folder, so the same path must not be
  // enough to reuse it.
  EXPECT_EQ(List(Name(u"boiler")), boiler);

  EXPECT_TRUE(Failed(browser_->SetCurrentFolder(Name(u"missing").c_str())));
  // A failed change empties the listing but keeps the current folder. The next call has to fetch
  // that folder's listing again.
  EXPECT_THAT(Entries(), IsEmpty());
  EXPECT_EQ(CurrentFolder(), ToUtf8(Name(u"boiler")));
  EXPECT_EQ(List(Name(u"boiler")), boiler);
}

TEST_F(BrowserTest, RefusesBadArgumentsAndAnOldServer) {
  BSTR path = nullptr;
  EXPECT_EQ(editor_->CreateBrowser(nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(browser_->GetCurrentFolder(&path), E_FAIL);
  EXPECT_EQ(browser_->GetCurrentFolder(nullptr), E_INVALIDARG);
  EXPECT_EQ(browser_->GetNextItem(kAllFields, nullptr), E_INVALIDARG);
  EXPECT_EQ(browser_->SetCurrentFolder(u""), E_INVALIDARG);
  EXPECT_EQ(browser_->SetCurrentFolderToLeaf(nullptr), E_INVALIDARG);

  proxy_.Answer(RequestCode::kServerVersion, [](const Message& request) {
    return ServerMessage(request.id(), ReplyCode::kServerVersion, FromHex("00 01"));
  });
  const std::string refusal = " is not supported for " + ToUtf8(proxy_.computer()) + '.';
  EXPECT_EQ(browser_->SetCurrentFolder(u"\\"), ZELTO_E_NOT_SUPPORTED);
  EXPECT_EQ(browser_->SetCurrentFolderToLeaf(u"\\"), ZELTO_E_NOT_SUPPORTED);
  EXPECT_EQ(progress_->Take(),
            (ProgressReports{{ProgressState::kFailed, 0, 1, "SetCurrentFoler" + refusal},
                             {ProgressState::kFailed, 0, 1, "SetCurrentFolerToLeaf" + refusal}}));
}

TEST_F(BrowserTest, KeepsItsEditorAndItsContextAlive) {
  const auto context = MakeCom<ProgressRecorder>();
  // AddRef and Release cancel out, and Release returns the count that remains.
  const auto references = [&] {
    context->AddRef();
    return context->Release();
  };
  browser_ = NewBrowser(context.get());
  // The browser must be made before this, as NewBrowser() goes through editor_. From here on the
  // browser alone keeps the editor alive.
  editor_.Reset();
  EXPECT_THAT(List(u"\\"), IsEmpty());
  // One reference is the test's own and one is the browser's, which goes when the browser does.
  EXPECT_EQ(references(), 2);
  browser_.Reset();
  EXPECT_EQ(references(), 1);
}

}  // namespace
}  // namespace jxhist::test
