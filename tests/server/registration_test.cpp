/*
 * Asks a server for the full names of traces and events on one connection, whose hello supplies
 * the computer me:1 that the replies repeat.
 */
#include <gtest/gtest.h>

#include "harness/raw_client.h"
#include "harness/test_server.h"

namespace jxhist::test {
namespace {

class RegistrationTest : public testing::Test {
 protected:
  static std::string Entry(std::string_view name) {
    return "00000000 03" + HexText("me:1") + HexText("me:1") + HexText("P") + HexText(name) +
           HexText("P");
  }

  TestServer server_;
  RawClient client_{server_.port(), {.kind = u"PROCESS", .service = u"P", .computer = u"me:1"}};
};

TEST_F(RegistrationTest, EachTraceGetsItsFullNameOrItsOwnFailure) {
  // Results keep the order of the names. Each begins with a code, and a failure consists of that
  // code alone, so the name after the bad one still gets its entry.
  EXPECT_EQ(client_.Ask("1D 0300" + HexText("c") + HexText("P") + HexText("a.b") + "00000000" +
                        HexText("z")),
            Bytes("19 0300" + Entry(R"(\\c\P\a.b)") + "2700BC8A" + Entry(R"(\\c\P\z)")));
}

TEST_F(RegistrationTest, EventsGetTheNameOfTheirProcess) {
  EXPECT_EQ(client_.Ask("16 0100" + HexText(R"(\\c\P)")), Bytes("19" + Entry("P")));
  EXPECT_EQ(client_.Ask("16 0100" + HexText(R"(\\c)")), Bytes("19 2500BC8A"));
}

TEST_F(RegistrationTest, MalformedMessagesGetAnErrorAndTheConnectionGoesOn) {
  for (const char* message : {"1D", "1D FFFF 086300 085000", "16 0200 086300", "16 0100 F8"}) {
    EXPECT_EQ(client_.Ask(message), Bytes("00000000 00 57000780")) << message;
  }
  // An unknown message code gets another error than a malformed body, and the answer shows that
  // the connection has outlived the errors above.
  EXPECT_EQ(client_.Ask("42"), Bytes("00000000 00 01400080"));
}

}  // namespace
}  // namespace jxhist::test
