#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "harness/raw_client.h"
#include "harness/test_server.h"
#include "server/catalog.h"

namespace jxhist::test {
namespace {

class DatabaseTest : public testing::Test {
 protected:
  bool IsOpen(const std::string& handle) {
    const std::string reply = RawClient(server_.port()).Ask("07000000 75" + handle + "00000000");
    if (reply == Bytes("07000000 76 00 00000000 00")) return true;
    EXPECT_EQ(reply, Bytes("07000000 00 06000780"));
    return false;
  }

  TestServer server_;
  RawClient client_{server_.port()};
};

TEST_F(DatabaseTest, BadRequestsGetAnErrorAndTheConnectionGoesOn) {
  const std::string db = client_.OpenDataBase("db");
  const std::pair<std::string, std::string> cases[] = {
      {"07", "00000000 00 57000780"},
      {"07000000", "07000000 00 57000780"},
      {"07000000 03", "07000000 00 01400080"},
      {"07000000 01 F861", "07000000 00 57000780"},
      {"07000000 01 0000 00", "07000000 00 57000780"},
      {"07000000 01 086100 00 00", "07000000 00 57000780"},
      {"07000000 39 01", "07000000 00 57000780"},
      {"07000000 75" + db + "FFFFFFFF", "07000000 00 57000780"},
      {"07000000 75" + db + "01000000 00010000 086100 FF", "07000000 00 57000780"},
  };
  for (const auto& [request, reply] : cases) {
    EXPECT_EQ(client_.Ask(request), Bytes(reply)) << request;
  }
  EXPECT_EQ(client_.Ask("08000000 FD"), Bytes("08000000 FE 00 02"));
}

TEST_F(DatabaseTest, ReadOnlyDoesNotCreateAndNamesIgnoreCase) {
  const std::string open_read_only = "07000000 01" + HexText("PLANT") + "01";
  EXPECT_EQ(client_.Ask(open_read_only), Bytes("07000000 00 02000780"));
  client_.OpenDataBase("Plant");
  EXPECT_THAT(client_.Ask(open_read_only), testing::StartsWith(Bytes("07000000 02 00")));
}

TEST_F(DatabaseTest, EveryNameIsAFileInTheFolder) {
  for (const char* name : {"../a", "/b", "%2Fb", "handles"}) client_.OpenDataBase(name);
  server_.Stop();
  std::set<std::string> files;
  for (const auto& file : std::filesystem::directory_iterator(server_.data_dir())) {
    files.insert(file.path().filename());
  }
  EXPECT_EQ(files, (std::set<std::string>{"%2E%2E%2Fa.db", "%2Fb.db", "%252fb.db", "handles.db",
                                          "handles", "server.lock"}));
}

TEST_F(DatabaseTest, AHandleOutlivesItsConnectionUntilItIsReleased) {
  const jxsock::Hello hello = RawClient::NewHello();
  RawClient first(server_.port(), hello);
  const std::string db = first.OpenDataBase("db");
  RawClient second(server_.port(), hello);
  EXPECT_EQ(first.Receive(), "");
  EXPECT_TRUE(IsOpen(db));

  second.Send("00000000 39" + db);
  second.Send("00000000 39" + db);
  EXPECT_EQ(second.Ask("08000000 FD"), Bytes("08000000 FE 00 02"));
  EXPECT_FALSE(IsOpen(db));
}

TEST_F(DatabaseTest, TheLeastRecentlyUsedOrphanGoes) {
  const std::string owned = client_.OpenDataBase("db");
  const jxsock::Hello hello = RawClient::NewHello();
  RawClient first(server_.port(), hello);
  std::vector<std::string> handles;
  while (handles.size() <= keldrin::Catalog::kMaxOrphans) {
    handles.push_back(first.OpenDataBase("db"));
  }
  EXPECT_TRUE(IsOpen(handles[0]));

  const RawClient second(server_.port(), hello);
  EXPECT_TRUE(IsOpen(owned));
  EXPECT_TRUE(IsOpen(handles[0]));
  EXPECT_FALSE(IsOpen(handles[1]));
  EXPECT_TRUE(IsOpen(handles[2]));
}

TEST_F(DatabaseTest, AnUnknownKindOfConnectionIsRefused) {
  EXPECT_THROW(RawClient(server_.port(), {.kind = u"X", .service = u"", .computer = u""}),
               std::runtime_error);
}

}  // namespace
}  // namespace jxhist::test
