/*
 * Checks how a server reply is read: first the header alone, with VerifyMessageHeaders on a
 * ByteReader, then whole Reply objects made from hex text. The header cases fix both the result
 * and the reader's position, because the body is read from where the header check stops.
 */
#include "connection/reply.h"

#include <gtest/gtest.h>

#include "support/hex.h"

namespace jxhist {
namespace {

using test::FromHex;

constexpr std::uint32_t kId = 9;
constexpr ReplyCode kOpened = ReplyTo(RequestCode::kOpenDataBase);

Reply ReplyOf(std::string_view hex) { return {MessageBuffer(FromHex(hex)), kId, kOpened}; }

TEST(Reply, HeaderGivesTheResultAndLeavesTheReaderOnWhatFollows) {
  // 05400080 is E_FAIL, 0x80004005, in little-endian order. After 02 comes a status byte, and with
  // status 01 the reader stays before the result code, at 4 + 1 + 1 = 6. Codes 00 and FE have no
  // status byte, hence 5. A wrong id leaves position 0, a wrong code 4.
  const struct {
    const char* message;
    ReplyCode code;
    HRESULT result;
    std::size_t position;
  } cases[] = {
      {"09000000 02 00 07000000", kOpened, S_OK, 6},
      {"09000000 02 01 05400080", kOpened, E_FAIL, 6},
      {"09000000 02 01 1500BC0A", kOpened, ZELTO_S_NEW_TRACE, 6},
      {"09000000 00 1000BC8A", kOpened, ZELTO_E_DISCONNECTED, 5},
      {"09000000 FE 02", ReplyCode::kServerVersion, S_OK, 5},
      {"08000000 02 00", kOpened, ZELTO_E_BAD_REPLY, 0},
      {"09000000 04 00", kOpened, ZELTO_E_BAD_REPLY, 4},
  };
  for (const auto& c : cases) {
    const auto bytes = FromHex(c.message);
    ByteReader reader(bytes);
    EXPECT_EQ(VerifyMessageHeaders(reader, kId, c.code), c.result) << c.message;
    EXPECT_EQ(reader.position(), c.position) << c.message;
  }
}

TEST(Reply, EveryTruncationIsABadReply) {
  for (const char* whole : {"09000000 02 00", "09000000 02 01 05400080", "09000000 00 05400080"}) {
    const auto bytes = FromHex(whole);
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      ByteReader reader(ByteSpan(bytes).first(size));
      EXPECT_EQ(VerifyMessageHeaders(reader, kId, kOpened), ZELTO_E_BAD_REPLY) << whole << size;
    }
  }
}

// Both result codes, 0 and 1, are successes, so failed() is false. Their four bytes still don't
// belong to the body, so reading a number from it runs past the end, and Finish reports that.
TEST(Reply, ResultCodeIsNeverReadAsABody) {
  for (const char* message : {"09000000 00 00000000", "09000000 02 01 01000000"}) {
    Reply reply = ReplyOf(message);
    EXPECT_FALSE(reply.failed());
    reply.body().Read<std::uint32_t>();
    EXPECT_EQ(reply.Finish(), ZELTO_E_BAD_REPLY) << message;
  }
}

// ReplyOf asks for kOpened, which 73 is not; As judges the same message by the new code. A Reply
// made from a bare failure keeps that failure.
TEST(Reply, CanBeCheckedAgainstAnotherCode) {
  Reply changed = ReplyOf("09000000 73 00 2A").As(ReplyCode::kMetablocksChanged);
  EXPECT_EQ(changed.body().Read<std::uint8_t>(), 42);
  EXPECT_EQ(changed.Finish(), S_OK);
  EXPECT_EQ(Reply(ZELTO_E_DISCONNECTED).As(kOpened).result(), ZELTO_E_DISCONNECTED);
}

}  // namespace
}  // namespace jxhist
