/*
 * Checks how links that name the same server share one socket and one open database: the first use
 * sends the open, the last use sends the release. The fake socket answers inside Send, so each
 * open completes on the test's own thread. Connect must come before AnswerOpens in the fixture,
 * because client() needs a fake that has already been made.
 */
#include "connection/keldrin_socket_manager.h"

#include <gtest/gtest.h>

#include "connection/database_link.h"
#include "connection/fake_client_socket.h"

namespace jxhist {
namespace {

using test::FakeClientSocket;
using test::Hex;

// Every open is answered with the same handle, as a server that reuses them would.
constexpr std::string_view kOpened = "02 00 07000000";
// Zeros stand where Answer would read an id, and the last four bytes are handle 7 from kOpened,
// lowest byte first.
constexpr std::string_view kRelease = "00 00 00 00 39 07 00 00 00";

class KeldrinSocketManagerTest : public testing::Test {
 protected:
  KeldrinSocketManagerTest() {
    EXPECT_EQ(first_.Connect(nullptr), S_OK);
    EXPECT_EQ(second_.Connect(nullptr), S_OK);
    AnswerOpens(kOpened);
  }

  FakeClientSocket& client() { return *clients_.front(); }

  void AnswerOpens(std::string_view reply) {
    client().on_send = [this, reply](const MessageBuffer& request) {
      client().Answer(request, reply);
      return S_OK;
    };
  }

  // Declared before the manager, whose factory refers to it.
  std::vector<ComPtr<FakeClientSocket>> clients_;
  KeldrinSocketManager manager_{FakeClientSocket::Factory(clients_)};
  DatabaseLink first_{manager_, u"plant", u"abc"};
  // Differs from first_ in case only, so both links mean the same database.
  DatabaseLink second_{manager_, u"plant", u"ABC"};
};

TEST_F(KeldrinSocketManagerTest, FirstUserOpensAndLastUserCloses) {
  ASSERT_EQ(first_.OpenDataBase(true), S_OK);
  ASSERT_EQ(second_.OpenDataBase(false), S_OK);
  // Opening or connecting again adds no further use: one Close below is enough to bring the
  // release.
  ASSERT_EQ(second_.OpenDataBase(false), S_OK);
  ASSERT_EQ(second_.Connect(nullptr), S_OK);
  EXPECT_EQ(second_.handle().value, 7U);
  first_.Close();
  ASSERT_EQ(client().sent().size(), 1U);
  // Skips the four id bytes; 61 62 63 is "abc", the spelling of the link that opened first.
  EXPECT_EQ(Hex(client().sent()[0].Bytes().subspan(4)), "01 18 61 62 63 00 01");
  EXPECT_FALSE(client().closed());

  second_.Close();
  EXPECT_EQ(Hex(client().sent().back()), kRelease);
  EXPECT_TRUE(client().closed());
  EXPECT_EQ(second_.OpenDataBase(false), ZELTO_E_DISCONNECTED);
}

TEST_F(KeldrinSocketManagerTest, ServerNameInOtherCaseSharesTheDatabaseButNotTheSocket) {
  DatabaseLink other(manager_, u"PLANT", u"abc");
  ASSERT_EQ(first_.OpenDataBase(false), S_OK);
  ASSERT_EQ(other.Connect(nullptr), S_OK);
  ASSERT_EQ(other.OpenDataBase(false), S_OK);
  ASSERT_EQ(clients_.size(), 2U);
  // The second socket exists, but the database already counts as open through the first, so no
  // open is sent on it.
  EXPECT_TRUE(clients_[1]->sent().empty());
}

TEST_F(KeldrinSocketManagerTest, UseFromBeforeAReconnectCountsForNothing) {
  ASSERT_EQ(first_.OpenDataBase(false), S_OK);
  ASSERT_EQ(second_.OpenDataBase(false), S_OK);
  client().Reconnect();
  EXPECT_FALSE(second_.IsOpen());
  ASSERT_EQ(second_.OpenDataBase(false), S_OK);
  // first_ has not opened since the reconnect, so its Close gives back nothing. The two messages
  // are the opens, one for each connection.
  first_.Close();
  EXPECT_EQ(client().sent().size(), 2U);
  second_.Close();
  EXPECT_EQ(Hex(client().sent().back()), kRelease);
}

TEST_F(KeldrinSocketManagerTest, OpenThatFailsOrRacesALossRecordsNothing) {
  // The last four bytes are 80004005 with the lowest byte first, which is E_FAIL.
  AnswerOpens("02 01 05400080");
  EXPECT_EQ(first_.OpenDataBase(false), E_FAIL);
  // Only two of the handle's four bytes are there.
  AnswerOpens("02 00 0700");
  EXPECT_EQ(first_.OpenDataBase(false), ZELTO_E_BAD_REPLY);
  // The reply is good, but its connection is lost before Send returns, so handle 6 must not be
  // kept. The open at the end has to give 7.
  client().on_send = [this](const MessageBuffer& request) {
    client().Answer(request, "02 00 06000000");
    client().Reconnect();
    return S_OK;
  };
  EXPECT_EQ(first_.OpenDataBase(false), ZELTO_E_DISCONNECTED);

  AnswerOpens(kOpened);
  ASSERT_EQ(first_.OpenDataBase(false), S_OK);
  EXPECT_EQ(first_.handle().value, 7U);
}

// The empty name is refused without calling the factory, and a failure is not remembered, so two
// real tries make two attempts.
TEST(KeldrinSocketManager, SocketThatCannotBeMadeIsTriedAgain) {
  int attempts = 0;
  KeldrinSocketManager manager([&attempts](auto...) {
    ++attempts;
    return E_FAIL;
  });
  ComPtr<KeldrinSocket> socket;
  EXPECT_EQ(manager.GetSocket(u"", socket), E_INVALIDARG);
  EXPECT_EQ(manager.GetSocket(u"plant", socket), E_FAIL);
  EXPECT_EQ(manager.GetSocket(u"plant", socket), E_FAIL);
  EXPECT_EQ(attempts, 2);
  EXPECT_FALSE(socket);
}

}  // namespace
}  // namespace jxhist
