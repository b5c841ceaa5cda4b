/*
 * Checks the bytes of the registration and open-traces messages and the parsing of their replies.
 * Requests are built by hand and compared as hex, where a short text is one byte of eight times
 * its length, the characters and a zero: 18 78 2E 79 00 is "x.y". The reply tests separate a
 * refusal of one entry, which leaves its neighbours intact, from a malformed reply, which spoils
 * the batch.
 */
#include <gmock/gmock.h>

#include "connection/stages/open_traces_messages.h"
#include "connection/stages/registration_messages.h"
#include "support/hex.h"

namespace jxhist {
namespace {

using test::FromHex;
using test::Hex;
using testing::ElementsAre;
using testing::Eq;
using testing::FieldsAre;
using testing::Optional;

RequestPtr Request(std::u16string_view name, bool is_trace) {
  auto request = std::make_shared<ConnectRequest>();
  request->SetName(name);
  request->is_trace = is_trace;
  return request;
}

auto Parse(const std::string& hex, bool is_trace, std::size_t count) {
  return ParseRegistrationReply(FromHex(hex), is_trace, count);
}

// Server "s", an unused "x" and an unused empty text, name "n", database "d".
const std::string kAccepted = " 00000000 03 087300 087800 00000000 086E00 086400";
const auto kIsAccepted = Optional(FieldsAre(u"s", u"n", u"d"));
// This matches an empty optional and nothing more. For a parsed registration that means refused,
// but for the refusal field of an opened trace it means that there was no refusal.
const auto kIsRefused = Eq(std::nullopt);

// The computer and the process are written once, as the first request spells them, and then one
// text per trace. The request without a trace name takes four zero bytes between "ab" and "x.y".
TEST(RegistrationMessage, ListsEveryTraceOfTheBatch) {
  EXPECT_EQ(Hex(BuildRegistration({Request(uR"(\\c\p\ab)", true), Request(uR"(\\C\P)", true),
                                   Request(uR"(\\c\p\x.y)", true)})),
            "1D 03 00 08 63 00 08 70 00 10 61 62 00 00 00 00 00 18 78 2E 79 00");
}

TEST(RegistrationMessage, NamesOnlyTheFirstEventUser) {
  EXPECT_EQ(Hex(BuildRegistration({Request(uR"(\\c\p)", false), Request(uR"(\\c\p\e)", false)})),
            "16 01 00 28 5C 5C 63 5C 70 00");
}

// After a zero result, bit 01 announces a name and bit 02 a database. A refused entry ends after
// its result code. Incomplete entries must still be read to their exact end, or the accepted fifth
// entry would be read from the wrong place.
TEST(RegistrationReply, ARefusedOrIncompleteEntryFailsOnlyItself) {
  const std::string refused = " 05400080";
  const std::string no_database = " 00000000 01 087300 087800 087800 086E00";
  const std::string no_name = " 00000000 02 087300 087800 087800 086400";
  EXPECT_THAT(Parse("19 0500" + refused + kAccepted + no_database + no_name + kAccepted, true, 5),
              ElementsAre(kIsRefused, kIsAccepted, kIsRefused, kIsRefused, kIsAccepted));
}

TEST(RegistrationReply, HasNoCountForEvents) {
  EXPECT_THAT(Parse("19" + kAccepted, false, 1), ElementsAre(kIsAccepted));
}

// The headers have a wrong code, a count below the batch of two and a count above it. Even when
// the first entry is complete, as in the longer cuts, neither is accepted.
TEST(RegistrationReply, AMalformedOneFailsTheWholeBatch) {
  const std::string entries = kAccepted + kAccepted;
  for (const char* header : {"18 0200", "19 0100", "19 0300"}) {
    EXPECT_THAT(Parse(header + entries, true, 2), ElementsAre(kIsRefused, kIsRefused)) << header;
  }
  const auto whole = FromHex("19 0200" + entries);
  for (std::size_t size = 0; size < whole.size(); ++size) {
    EXPECT_THAT(ParseRegistrationReply({whole.data(), size}, true, 2),
                ElementsAre(kIsRefused, kIsRefused))
        << size;
  }
}

// Once the user is forgotten, the mask shrinks to 00 01 00 00, which is kName alone, and the
// header and time bits are gone. The name sent is the resolved "n", not "given".
TEST(OpenTracesMessage, OpensTheTraceOfAWriterThatLeftByNameOnly) {
  const RequestPtr request = Request(u"given", true);
  request->resolved_name = u"n";
  request->is_logger = true;
  request->info = {.mask = TraceInfo::kName | TraceInfo::kHeaderAttr | TraceInfo::kTimeType};
  request->ForgetUser();
  EXPECT_EQ(Hex(BuildOpenTraces(7, {request})),
            "00 00 00 00 75 07 00 00 00 01 00 00 00 00 01 00 00 08 6E 00 00");
}

// A refused trace has only its result code, so the next one starts right after it: 00, handle 2A =
// 42, flag 01. The last byte is optional, and its absence is no error.
TEST(OpenTracesReply, ReadsPastARefusalToTheCapabilities) {
  for (const bool announced : {false, true}) {
    const auto bytes =
        FromHex(std::string("02000000 01 05400080 00 2A000000 01") + (announced ? "01" : ""));
    ByteReader body(bytes);
    OpenedTraces opened;
    ASSERT_EQ(ParseOpenTracesReply(body, 2, opened), S_OK);
    EXPECT_EQ(opened.traces[0].refusal, E_FAIL);
    EXPECT_THAT(opened.traces[1], FieldsAre(kIsRefused, 42, true));
    EXPECT_EQ(opened.permission_announced, announced);
  }
}

TEST(OpenTracesReply, FailsOnAWrongCountOrAShortBody) {
  // The first body is well formed but holds two traces where one was asked for, so it gives
  // E_FAIL. The others end too early: inside the count, before the flag and inside the result
  // code.
  const std::pair<const char*, HRESULT> cases[] = {
      {"02000000 00 2A000000 00 00 2B000000 00", E_FAIL},
      {"0100", ZELTO_E_BAD_REPLY},
      {"01000000 00 2A000000", ZELTO_E_BAD_REPLY},
      {"01000000 01 0540", ZELTO_E_BAD_REPLY},
  };
  for (const auto& [hex, result] : cases) {
    const auto bytes = FromHex(hex);
    ByteReader body(bytes);
    OpenedTraces opened;
    EXPECT_EQ(ParseOpenTracesReply(body, 1, opened), result) << hex;
  }
}

}  // namespace
}  // namespace jxhist
