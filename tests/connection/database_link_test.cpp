/*
 * Runs a real DatabaseLink and socket manager against a test server, with a proxy in between that
 * records requests, cuts connections and plays an outage. Members are destroyed in reverse order,
 * so the link goes before the manager it refers to, and the proxy before the server.
 */
#include "connection/database_link.h"

#include <gtest/gtest.h>

#include "connection/keldrin_socket_manager.h"
#include "harness/proxy.h"
#include "harness/test_server.h"
#include "harness/wait.h"

namespace jxhist {
namespace {

using test::WaitUntil;

class DatabaseLinkTest : public testing::Test {
 protected:
  bool EventuallyOpens() {
    return WaitUntil([this] { return link_.OpenDataBase(false) == S_OK; });
  }

  HRESULT AskVersion(ConnectionId connection) {
    MessageBuffer request = NewRequest(RequestCode::kServerVersion);
    return link_.Request(request, connection).result();
  }

  test::TestServer server_;
  test::Proxy proxy_{server_.port()};
  KeldrinSocketManager sockets_;
  DatabaseLink link_{sockets_, proxy_.computer(), u"plant"};
};

TEST_F(DatabaseLinkTest, OpensAtOnceAndItsReleaseLeavesBeforeTheSocketCloses) {
  ASSERT_EQ(link_.Connect(nullptr), S_OK);
  ASSERT_EQ(link_.OpenDataBase(false), S_OK);
  EXPECT_EQ(AskVersion(link_.connection()), S_OK);
  link_.Close();
  EXPECT_TRUE(proxy_.WaitFor(RequestCode::kReleaseDataBase));
  EXPECT_TRUE(WaitUntil([this] { return proxy_.ConnectionCount() == 0; }));
}

TEST_F(DatabaseLinkTest, CutFailsTheRequestAndTheDatabaseIsOpenedAnew) {
  ASSERT_EQ(link_.Connect(nullptr), S_OK);
  ASSERT_EQ(link_.OpenDataBase(false), S_OK);
  const DataBaseHandle old = link_.handle();
  // The rule is keyed to the version request, so the open before it got through and the request
  // under test meets the cut.
  proxy_.CutAfter(RequestCode::kServerVersion);
  EXPECT_EQ(AskVersion(old.connection), ZELTO_E_DISCONNECTED);
  EXPECT_FALSE(link_.IsOpen());

  ASSERT_TRUE(EventuallyOpens());
  EXPECT_NE(link_.handle().value, old.value);
  // The old connection id stays refused although the link is open again, so a caller cannot use a
  // stale handle on the new connection.
  EXPECT_EQ(AskVersion(old.connection), ZELTO_E_DISCONNECTED);
  EXPECT_EQ(AskVersion(link_.handle().connection), S_OK);
  // The first handle ended with its connection, so no release may be sent for it.
  EXPECT_EQ(proxy_.Count(RequestCode::kReleaseDataBase), 0U);
}

TEST_F(DatabaseLinkTest, UnreachableServerFailsTheOpenUntilItIsBack) {
  proxy_.BeginOutage();
  // Connect succeeds even during the outage; the failure first shows when the database is opened.
  ASSERT_EQ(link_.Connect(nullptr), S_OK);
  EXPECT_EQ(link_.OpenDataBase(false), ZELTO_E_DISCONNECTED);
  proxy_.EndOutage();
  EXPECT_TRUE(EventuallyOpens());
}

}  // namespace
}  // namespace jxhist
