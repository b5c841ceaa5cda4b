#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harness/raw_client.h"
#include "harness/test_server.h"
#include "harness/wait.h"
#include "server/admin_client.h"
#include "server/processor_time.h"
#include "support/hex.h"

namespace jxhist::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Messages = std::vector<std::string>;

// In these tests the channel is C1, the events object E1, the logger A1 and every tag 7.
constexpr const char* kUserAndTag = " E1000000 07000000 ";
constexpr const char* kNoFilter = " 00000000 ";

std::string U64(std::uint32_t value) { return HexU32(value) + "00000000 "; }

std::string Entry(const std::string& opcode, const std::string& payload) {
  return opcode + HexU32(static_cast<std::uint32_t>(FromHex(payload).size())) + payload;
}

std::string List(const std::vector<std::string>& items) {
  std::string list = HexU32(static_cast<std::uint32_t>(items.size()));
  for (const std::string& item : items) list += item;
  return list;
}

std::string Records(const std::vector<std::string>& records) { return Entry("3D", List(records)); }
std::string Event(std::uint32_t time) { return "20000000" + U64(time); }
std::string Set(std::uint32_t time, std::uint32_t alarm, const std::string& mask = "06000000") {
  return mask + U64(time) + HexU32(alarm) + "A1000000";
}
std::string Reset(std::uint32_t time, std::uint32_t alarm) { return Set(time, alarm, "0A000000"); }
std::string Ack(std::uint32_t time, std::uint32_t id) { return "13000000" + U64(id) + U64(time); }

std::string Query(std::uint32_t start, std::uint32_t end, const std::string& filter = kNoFilter,
                  std::uint32_t batch_size = 0) {
  return Entry("3F", kUserAndTag + U64(start) + U64(end) + "01000000 01000000" +
                         HexU32(batch_size) + filter);
}

std::string Answer(const std::string& code, const std::string& rest = "") {
  return Bytes("C1000000" + code + "00" + kUserAndTag + rest);
}

// Sends a flush, and leaves what follows its reply.
void Flush(RawClient& client, const std::string& entries) {
  ASSERT_EQ(client.Ask("09000000 57" + client.OpenDataBase("db") + "C1000000" + entries),
            Bytes("09000000 58 00"));
}

class EventRequestsTest : public testing::Test {
 protected:
  // Flushes the entries, and returns all that answers them.
  Messages Run(const std::string& entries) {
    Flush(client_, entries + Entry("55", kUserAndTag));
    Messages messages;
    for (std::string message; !(message = client_.Receive()).empty(); messages.push_back(message)) {
      if (message == Answer("61", "00000000")) return messages;
    }
    ADD_FAILURE() << "the connection has ended";
    return messages;
  }

  // What a query finds, as "kind:id" for each record. Its answer is read one record to a message.
  std::string Find(std::uint32_t start, std::uint32_t end, const std::string& filter = kNoFilter) {
    std::string found;
    for (const std::string& message : Run(Query(start, end, filter, 1))) {
      if (message == Answer("40")) return found;
      found += (found.empty() ? "" : " ") + std::to_string(FromHex(message).at(18)) + ':' +
               std::to_string(U32At(message, 23));
    }
    return "no end";
  }

  TestServer server_;
  RawClient client_{server_.port()};
};

TEST_F(EventRequestsTest, EveryRowOfAnAlarmHasAllItsFieldsAndACopyKeepsThem) {
  const std::string areas = List({HexText("a"), "0000"});
  Run("63" +
      Records({"C67C0800" + U64(10) + HexText("user") + HexText("process") + "F4010000" +
                   HexText("tag") + areas + HexText("text") + HexText("more") + "05000000 A1000000",
               Set(30, 5, "0A000400"),
               "13030000" + U64(1) + U64(20) + HexText("acker") + HexText("seen")}) +
      "65");
  const std::string times = U64(10) + U64(30) + U64(20);
  const std::string users = HexText("user") + HexText("acker") + HexText("seen");
  const std::string rest = HexText("tag") + areas + HexText("text") + HexText("more");
  const auto rows = [&](std::uint32_t id) {
    const std::string row =
        "DF7F0C00" + U64(id) + times + "F4010000" + users + HexText("process") + rest;
    return Answer("5B", List({"02" + row, "04" + row, "03" + row}));
  };
  EXPECT_THAT(Run(Query(0, 0)), ElementsAre(rows(1), Answer("40")));

  const std::string copy =
      "DF7F0C00" + U64(1) + times + users + HexText("process") + "F4010000" + rest;
  EXPECT_THAT(Run(Entry("9B", kUserAndTag + List({U64(1), U64(99)}))), ElementsAre(Answer("9C")));
  EXPECT_THAT(Run(Entry("9D", kUserAndTag + List({copy})) + Query(0, 0)),
              ElementsAre(Answer("9E"), rows(2), Answer("40")));
}

TEST_F(EventRequestsTest, ARangeGivesEachKindWhoseTimeIsInItInTimeOrder) {
  Run(Records({Event(40), Set(10, 1), Reset(30, 1), Ack(50, 2), Event(20), Set(30, 2), Reset(30, 2),
               "20000000 FFFFFFFFFFFFFFFF"}));
  EXPECT_EQ(Find(0, 0), "2:2 1:3 3:2 2:4 3:4 1:1 4:2 1:5");
  EXPECT_EQ(Find(20, 30), "1:3 3:2 2:4 3:4");
  EXPECT_EQ(Find(0, 19), "2:2");
  EXPECT_EQ(Find(41, 0), "4:2 1:5");
  EXPECT_EQ(Find(30, 20), "");
}

TEST_F(EventRequestsTest, FiltersSelectByEveryField) {
  Run(Records(
      {"E03C0000" + HexText("Ann") + U64(1) + HexText("mill") + "64000000" + HexText("pump.1") +
           List({HexText("north"), HexText("hall")}) + HexText("aab 100% \xC4"),
       "46400000" + U64(2) + "C8000000" + HexText("hot") + "01000000 A1000000",
       "13030000" + U64(2) + U64(99) + HexText("Bob") + HexText("seen"), "20001000" + U64(3)}));
  const struct {
    std::string filter;
    const char* found;
  } cases[] = {
      {"00020000" + HexText("*"), "1:1 2:2"},
      {"01000000", "1:1"},
      {"02000000", "2:2"},
      {"00400000", "1:3"},
      {"03400000", "1:1 2:2 1:3"},
      {"20000000 64000000 C7000000", "1:1"},
      {"20000000 65000000 C8000000", "2:2"},
      {"40000000" + HexText("aNN"), "1:1"},
      {"40000000" + HexText("An"), ""},
      {"40000000 0000", "2:2"},
      {"80000000" + HexText("b?b"), "2:2"},
      {"00010000" + HexText("*n"), "2:2"},
      {"00020000" + HexText("mill*"), "1:1"},
      {"00040000" + HexText("pump.?"), "1:1"},
      {"00040000" + HexText("pump.1?"), ""},
      {"00080000" + HexText("hall"), "1:1"},
      {"00080000" + HexText("*"), "1:1 2:2"},
      {"00100000" + HexText("*ab*0% \xE4"), "1:1"},
      {"00100000" + HexText("%"), ""},
      {"00200000" + HexText("hot"), "2:2"},
      {"C0200000 0000" + HexText("bob") + HexText("hot"), "2:2"},
      {"40200000" + HexText("ann") + HexText("hot"), ""},
  };
  for (const auto& [filter, found] : cases) EXPECT_EQ(Find(0, 9, filter), found) << filter;
}

TEST_F(EventRequestsTest, EachKindOfQueryHasItsOwnAnswer) {
  Run(Records({Set(10, 1), Reset(20, 1), Ack(21, 1), Set(11, 2), Reset(30, 2), Set(25, 3),
               Ack(26, 3), Event(12)}));
  const std::string second = "0F000000" + U64(2) + U64(11) + U64(30);
  const std::string third = "17000000" + U64(3) + U64(25) + U64(26);
  const auto at = [](std::uint32_t time) {
    return Entry("77", kUserAndTag + U64(time) + kNoFilter);
  };

  EXPECT_THAT(Run(at(9) + at(20) + at(25) + at(30)),
              ElementsAre(Answer("78", List({})), Answer("78", List({"02" + second})),
                          Answer("78", List({"02" + second, "02" + third})),
                          Answer("78", List({"02" + third}))));
  EXPECT_THAT(Run(Entry("41", kUserAndTag + HexU32(1) + HexU32(9) + kNoFilter)),
              ElementsAre(Answer("4F", List({"02" + second})), Answer("4F", List({"02" + third})),
                          Answer("40")));
  EXPECT_THAT(Run(Entry("5D", kUserAndTag + U64(25) + HexU32(2) + HexU32(9) + kNoFilter)),
              ElementsAre(Answer("5F", List({"02" + third, "04" + third})),
                          Answer("5F", List({"03" + second})), Answer("40")));
}

TEST_F(EventRequestsTest, TextsBecomeEventsOfTheDatabasesProcess) {
  Run(Entry("47", HexText("first")) + Entry("71", HexText("second")));
  EXPECT_EQ(Find(1, 0, "01120000" + HexText("db") + HexText("first")), "1:1");
  EXPECT_EQ(Find(1, 0, "01120000" + HexText("db") + HexText("second")), "1:2");
}

TEST_F(EventRequestsTest, AnAlarmBelongsToItsSocketAcrossRestartsAndIsStoredOnce) {
  const jxsock::Hello hello = RawClient::NewHello();
  RawClient logger(server_.port(), hello);
  Flush(logger, Records({Set(10, 1)}));
  server_.Stop();
  server_.Start();
  client_ = RawClient(server_.port());
  Run(Records({Reset(15, 1), Ack(16, 99)}));
  EXPECT_EQ(Find(0, 0), "2:1");

  logger = RawClient(server_.port(), hello);
  Flush(logger, Records({Set(10, 1), Reset(20, 1)}));
  Flush(logger, Records({Set(10, 1), Reset(20, 1)}));
  EXPECT_EQ(Find(0, 0), "2:1 3:1");
}

TEST_F(EventRequestsTest, ALoggerThatAskedHearsOfTheFirstAcknowledgement) {
  std::optional<RawClient> logger(server_.port());
  Flush(*logger, Records({Set(10, 5), Set(11, 6, "06800000"), Set(12, 7, "06800000")}));
  Run(Records({Ack(20, 1), Ack(21, 2), Ack(22, 2)}));
  EXPECT_EQ(logger->Receive(), Bytes("C1000000 59 00 A1000000 06000000"));
  Flush(*logger, "");  // its replies are the next messages

  logger.reset();
  EXPECT_THAT(Run(Records({Ack(23, 3)})), IsEmpty());
  EXPECT_EQ(Find(21, 0), "4:2 4:3");
  EXPECT_EQ(Find(22, 22), "");
}

TEST_F(EventRequestsTest, AMalformedFlushChangesAndAnswersNothing) {
  const std::string start =
      "09000000 57" + client_.OpenDataBase("db") + "C1000000" + Records({Event(1)}) + Query(0, 0);
  for (const std::string& bad : Messages{
           "47 FFFFFFFF 0000",
           "47 00",
           Entry("7A", kUserAndTag),
           Entry("47", HexText("a") + "00"),
           Entry("3D", "FFFFFFFF" + Event(1)),
           Records({"06000000" + U64(1)}),
           Records({"00100000 FFFFFFFF 0000"}),
           Entry("9B", kUserAndTag + HexU32(2) + U64(1)),
           Query(0, 0, "40000000"),
       }) {
    EXPECT_EQ(client_.Ask(start + bad), Bytes("09000000 00 57000780")) << bad;
  }
  EXPECT_EQ(Find(0, 0), "");
}

// Its answer is far more than a connection buffers.
class LongQueryTest : public EventRequestsTest {
 protected:
  static constexpr std::uint32_t kEvents = 2'000;

  LongQueryTest() {
    const std::string areas = List(std::vector(32, HexText(std::string(31, 'a'))));
    Run(Records(std::vector(kEvents, "20100000" + U64(1) + areas)));
    for (int i = 0; i < kRepeats; ++i) queries_ += Query(0, 0, kNoFilter, 0xFFFFFFFF);
  }

  static constexpr int kRepeats = 16;
  std::string queries_;
};

TEST_F(LongQueryTest, ItHoldsUpNoReplyAndSeesNoLaterChange) {
  const std::string flush = "09000000 57" + client_.OpenDataBase("db") + "C1000000";
  client_.Send(flush + queries_);
  client_.Send(flush + Records({Event(2), Event(3)}) + Entry("9B", kUserAndTag + List({U64(9)})));
  int replies = 0;
  std::uint32_t records = 0;
  for (int ended = 0; ended < kRepeats;) {
    const std::string message = client_.Receive().substr(0, 18 * 3 - 1);
    ASSERT_FALSE(message.empty());
    if (message == Bytes("09000000 58 00")) ++replies;
    if (message == Answer("40")) ++ended;
    if (message.starts_with(Answer("5B"))) records += U32At(message, 14);
  }
  EXPECT_EQ(replies, 2);
  EXPECT_EQ(records, kRepeats * kEvents);
}

TEST_F(LongQueryTest, ItEndsWithItsConnectionOrWithTheServer) {
  const jxsock::Hello hello = RawClient::NewHello();
  RawClient stalled(server_.port(), hello);
  Flush(stalled, queries_);
  // The server accepts this hello only when all of the older connection is gone.
  RawClient reconnected(server_.port(), hello);
  Flush(reconnected, queries_);
  server_.Stop();
}

// The snapshot of a query whose reader does not read keeps the log from moving past it, however
// much is committed after it.
TEST_F(LongQueryTest, AServerThatAReaderHoldsBackIdlesAndMovesTheLogOnceTheReaderGoes) {
  // More than a checkpoint waits for, in one commit: a full trace page takes a page of the file.
  constexpr std::uint32_t kPages = 4'500;
  constexpr std::chrono::milliseconds kIdle{1'000};

  std::optional<RawClient> stalled(std::in_place, server_.port());
  Flush(*stalled, queries_);
  AdminClient logger(server_, "db");
  // The same page again and again, whose records fill it.
  const std::string page = AdminClient::NewPage(1, 1, std::string(8000, 'A'));
  std::string pages;
  for (std::uint32_t i = 0; i < kPages; ++i) pages += page;
  logger.Log(R"(\\c\p\t)", pages);
  EXPECT_LT(ProcessorTimeOver(kIdle), kIdle / 10);

  stalled.reset();
  const auto file_bytes = logger.Statistic("TotalPages") * logger.Statistic("PageSize");
  const std::filesystem::path file = server_.data_dir() / "db.db";
  EXPECT_TRUE(WaitUntil(
      [&] { return std::filesystem::file_size(file) == static_cast<std::uintmax_t>(file_bytes); }));
}

}  // namespace
}  // namespace jxhist::test
