/*
 * Opens traces over raw connections and checks who may write them, which opens store a trace, and
 * what is left after a restart or a failed write. Requests are put together as hex text: a
 * database handle, the number of entries, the entries, and then one receiver number for each
 * writer. Opening a single trace comes down to one word, so that a test reads as a sequence of
 * opens by different connections.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <optional>

#include "harness/raw_client.h"
#include "harness/test_server.h"
#include "harness/wait.h"

namespace jxhist::test {
namespace {

// The mask 0x100 says that only the name follows. The last byte is the role: 00 here, FF for a
// writer.
std::string Reader(std::string_view name) { return "00010000" + HexText(name) + "00"; }
std::string Writer(std::string_view name) {
  return "06030000 000000000000E03F 0102030405060708" + HexText(name) + "04 FF";
}

std::string ManyWriters(const std::string& db, std::uint32_t count) {
  std::string request = "07000000 75" + db + HexU32(count);
  for (std::uint32_t i = 0; i < count; ++i) request += Writer(R"(\\c\p\t)" + std::to_string(i));
  for (std::uint32_t i = 0; i < count; ++i) request += HexU32(i + 1);
  return request;
}

// Opens one trace, and returns "new", "old" or the bytes of the failure.
std::string Open(RawClient& client, const std::string& entry) {
  const std::string reply =
      client.Ask("07000000 75" + client.OpenDataBase("db") + "01000000" + entry);
  // The handle cannot be known beforehand, so it is taken from the reply, behind 4 + 1 + 1 + 4 + 1
  // = 11 bytes. The comparison then still covers the other bytes.
  const std::string opened = "07000000 76 00 01000000 00" + HexU32(U32At(reply, 11));
  if (reply == Bytes(opened + "01 00")) return "new";
  return reply == Bytes(opened + "00 00") ? "old" : reply;
}

class OpenTracesTest : public testing::Test {
 protected:
  TestServer server_;
  RawClient client_{server_.port()};
};

TEST_F(OpenTracesTest, EachEntryOfABatchHasItsOwnOutcome) {
  const std::string db = client_.OpenDataBase("db");
  // The second entry is new too, since a reader's open stores nothing. The fourth names the same
  // trace in another case, but with the number 12 instead of 11, and is refused.
  EXPECT_EQ(
      client_.Ask("07000000 75" + db + "05000000" + Reader(R"(\\c\p\a)") + Writer(R"(\\c\p\a)") +
                  Reader("a") + Writer(R"(\\c\p\A)") + Reader(R"(\\c\p\a)") + "11000000 12000000"),
      Bytes("07000000 76 00 05000000  00 02000000 01  00 03000000 01  01 0001BC8A"
            "01 05000780  00 05000000 00  00"));
}

TEST_F(OpenTracesTest, TraceNamesAreThoseThatWritersHaveOpened) {
  const std::string request = "09000000 67" + client_.OpenDataBase("db");
  EXPECT_EQ(client_.Ask(request), Bytes("09000000 68 00 00000000"));
  Open(client_, Writer(R"(\\c\p\Z)") + "11000000");
  Open(client_, Reader(R"(\\c\p\unwritten)"));
  Open(client_, Writer(R"(\\c\p\a)") + "12000000");
  EXPECT_EQ(client_.Ask(request),
            Bytes("09000000 68 00 02000000  01000000" + HexText(R"(\\c\p\Z)") + "02000000" +
                  HexText(R"(\\c\p\a)")));
}

TEST_F(OpenTracesTest, ATraceIsStoredByItsWriterAndKnownByItsWholeName) {
  EXPECT_EQ(Open(client_, Reader(R"(\\c:1\p\ab.c)")), "new");
  EXPECT_EQ(Open(client_, Writer(R"(\\c:1\p\ab.c)") + "11000000"), "new");
  server_.Stop();
  server_.Start();
  RawClient client(server_.port());
  // No page was written, so the writer's open alone has stored the trace. Case, needless quotes
  // and the choice of separator make no other name.
  EXPECT_EQ(Open(client, Reader(R"(\\C:1\P\'AB'\c)")), "old");
  EXPECT_EQ(Open(client, Reader(R"(\\d:1\p\ab.c)")), "new");
  EXPECT_EQ(Open(client, Reader(R"(\\c:1\q\ab.c)")), "new");
}

TEST_F(OpenTracesTest, TheOneWriterIsFreedWhenItsConnectionEnds) {
  const std::string writer = Writer(R"(\\c\p\a)") + "11000000";
  const jxsock::Hello hello = RawClient::NewHello();
  RawClient first(server_.port(), hello);
  EXPECT_EQ(Open(first, writer), "new");
  // The same hello with the same receiver number counts as the same writer, even over a new
  // connection; client_ has the number but not the hello.
  EXPECT_EQ(Open(first, writer), "old");
  EXPECT_EQ(Open(client_, writer), Bytes("07000000 76 00 01000000 01 05000780 00"));

  std::optional<RawClient> reconnected(std::in_place, server_.port(), hello);
  EXPECT_EQ(Open(*reconnected, writer), "old");
  reconnected.reset();
  // The server notices the end of a connection in its own time, so the open is repeated until it
  // succeeds.
  EXPECT_TRUE(WaitUntil([&] { return Open(client_, writer) == "old"; }));
}

TEST_F(OpenTracesTest, ABatchThatCannotBeStoredChangesNothing) {
  const std::string batch = ManyWriters(client_.OpenDataBase("db"), 10'000);
  // A write beyond the file size limit raises SIGXFSZ, which would end the process. With the
  // signal ignored, the write fails with an error instead.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit usual{};
  getrlimit(RLIMIT_FSIZE, &usual);
  // Only the soft limit is lowered, because an unprivileged process cannot raise its hard limit
  // again.
  const rlimit small{.rlim_cur = 100'000, .rlim_max = usual.rlim_max};
  setrlimit(RLIMIT_FSIZE, &small);
  const std::string refused = client_.Ask(batch);
  setrlimit(RLIMIT_FSIZE, &usual);
  EXPECT_EQ(refused, Bytes("07000000 00 05400080"));

  RawClient other(server_.port());
  EXPECT_EQ(Open(other, Writer(R"(\\c\p\t0)") + "11000000"), "new");
  // 10270000 is 10,000 results. The first is a refusal, as the other client now writes t0, yet the
  // rest of the batch is stored.
  EXPECT_THAT(client_.Ask(batch), testing::StartsWith(Bytes("07000000 76 00 10270000 01")));
  EXPECT_EQ(Open(other, Reader(R"(\\c\p\t9999)")), "old");
}

}  // namespace
}  // namespace jxhist::test
