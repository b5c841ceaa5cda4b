/*
 * Drives one trace through its requests, from writing pages and tails to listing, refreshing and
 * handing over the role of writer, and compares whole replies. Small helpers build the hex text
 * both of what a writer sends and of what the server should serve, so an expected reply is put
 * together from the same pieces as the flush before it. The clients open the same trace in the
 * same database, which is why one sees what another writes. Updates reach a reader unasked once it
 * has refreshed, and are received separately from replies.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "harness/raw_client.h"
#include "harness/test_server.h"
#include "server/database_client.h"

namespace jxhist::test {
namespace {

using testing::EndsWith;
using testing::StartsWith;

constexpr auto kOneAndAHalf = " 000000000000F83F ";
// Masks that begin a block, 0x20 apart: the first for a metablock that another one has followed,
// the second for the last metablock.
constexpr std::uint32_t kClosed = 0x5F;
constexpr std::uint32_t kCurrent = 0x7F;

std::string Key(std::uint32_t metakey, std::uint32_t index) {
  return HexU32(metakey) + HexU32(index);
}
std::string Filler(std::size_t size) { return std::string(2 * size, 'A'); }

// The server never looks into records, so any bytes will do for them.
std::string Information(std::uint32_t first, std::uint32_t last, const char* runs = "0100") {
  // These 30 bytes lie at 34 to 63 of a page: the runs at 34, the first time at 36, the last time
  // at 46. Records begin at 64, the 4000 in between.
  return runs + Time(first) + "4000" + Time(last) + "0403 0102030405060708 ";
}
std::string NewPage(std::uint32_t first, std::uint32_t last, const std::string& records = "AA") {
  // 81 announces one piece of bytes, and 2200 its offset 34, just behind the head that the server
  // itself supplies.
  return " 81 2200" + Counted(Information(first, last) + records);
}
std::string Continue(std::uint32_t last, std::size_t offset, const std::string& records) {
  // Three pieces: the last time at 46 (2E00), the runs at 34, which become 2, and the records at
  // the given offset.
  return " 83 2E00 0800" + Time(last) + "2200 0200 0200" + U16(offset) + Counted(records);
}
std::string Served(const std::string& from_information_on) {
  // The head is 4 + 4 + 4 + 22 = 34 bytes, so the information follows at the offset where a writer
  // puts it.
  return Counted("BADABAEA 03030000 40000000" + std::string(44, '0') + from_information_on);
}

// last_index and listed are independent: a reader that already has page 0 of three gets last_index
// 2 but only 2 entries.
std::string Block(std::uint32_t mask, std::uint32_t metakey, std::uint32_t last_index,
                  std::uint32_t start, std::uint32_t end, std::uint32_t listed) {
  return HexU32(mask) + Key(metakey, 0) + HexU32(last_index) + Time(start) + Time(end) +
         HexU32(listed);
}
std::string Entry(std::uint32_t index, std::uint32_t start, std::uint32_t end) {
  return "07000000" + HexU32(index) + Time(start) + Time(end);
}
std::string Ok(const std::string& body) { return "ok " + Bytes(body); }

// One connection with one trace open.
class TraceClient {
 public:
  enum Role { kReader, kWriter };

  TraceClient(const TestServer& server, Role role) : client_(server, "db") {
    const std::string reply =
        client_.Ask(0x07, "07030000 000000000000E03F 0102030405060708" + HexText(R"(\\c\p\a)") +
                              (role == kWriter ? "04 FF" : "04 00") + HexU32(kReceiver));
    // The reply holds the handle, a byte that is 01 for a new trace, and a final 00. The handle
    // goes in front of the body of each later request.
    trace_ = HexU32(U32At(reply.substr(std::string_view(kOk).size()), 0));
    was_new_ = reply == Ok(trace_ + "01 00");
    EXPECT_TRUE(was_new_ || reply == Ok(trace_ + "00 00")) << reply;
  }

  bool was_new() const { return was_new_; }
  std::string Receive() { return client_.Receive(); }
  void Send(std::uint8_t code, const std::string& body = "") { client_.Send(code, trace_ + body); }
  std::string Ask(std::uint8_t code, const std::string& body) {
    return client_.Ask(code, trace_ + body);
  }

  std::string Flush(const std::string& body) { return Ask(0x1B, body); }
  std::string Position() { return Ask(0x1F, "FF030000"); }
  std::string List() { return Ask(0x15, "7F000000"); }
  std::string Page(std::uint32_t metakey, std::uint32_t index) {
    return Ask(0x17, Key(metakey, index));
  }
  // The position is the reader's last page and how many of its bytes it has; 65 means the 64
  // before the records and one byte of records.
  std::string Refresh(std::uint32_t metakey, std::uint32_t index, std::size_t used) {
    return Ask(0x11, "00000000" + Key(metakey, index) + U16(used) + "00000000 01000000");
  }

 private:
  DatabaseClient client_;
  std::string trace_;
  bool was_new_ = false;
};

class TraceRequestsTest : public testing::Test {
 protected:
  // The order matters: the clients need the running server, and the reader must open before the
  // writer to find the trace new.
  TestServer server_;
  TraceClient reader_{server_, TraceClient::kReader};
  TraceClient writer_{server_, TraceClient::kWriter};
};

TEST_F(TraceRequestsTest, AnEmptyTraceOffersAFreshPageAndListsNothing) {
  EXPECT_TRUE(reader_.was_new());
  EXPECT_EQ(writer_.Position(), Ok("C3010000" + Time(0) + "01000000" + Time(0) + "0000"));
  EXPECT_EQ(reader_.List(), Ok("0000"));
  EXPECT_EQ(reader_.Refresh(0, 0, 0), Ok("0000 0000 0000 05"));
  EXPECT_EQ(reader_.Page(1, 0), kNotFound);
}

TEST_F(TraceRequestsTest, PagesAreWrittenAtTheStatedOffsetsAndSurviveARestart) {
  // Overwrites the four zero bytes at 65 to 68, leaves CC at 69 and adds DD at 70, which makes 71
  // used bytes (4700). As the pieces have fixed offsets, sending them twice gives the same page.
  const std::string resume =
      "84 2E00 0800" + Time(30) + "2200 0200 0300 4100 0400 B1B2B3B4 4600 0100 DD" + kNoTail;
  ASSERT_EQ(writer_.Flush(NewPage(10, 10) + kNoTail), kOk);
  ASSERT_EQ(writer_.Flush(Continue(20, 65, "00000000 CC") + kNoTail), kOk);
  ASSERT_EQ(writer_.Flush(resume), kOk);
  ASSERT_EQ(writer_.Flush(resume), kOk);

  server_.Stop();
  server_.Start();
  TraceClient again(server_, TraceClient::kReader);
  EXPECT_FALSE(again.was_new());
  EXPECT_EQ(again.Page(1, 0), Ok(Served(Information(10, 30, "0300") + "AA B1B2B3B4 CC DD")));
  EXPECT_EQ(again.Position(), Ok("3F000000" + Time(30) + "01000000 4700 0300" + Time(10) + "4000"));
}

TEST_F(TraceRequestsTest, ATailIsPassedOnOnlyWhileItIsLaterThanTheLastRecord) {
  const std::string later = "07" + Time(21);
  const std::string held = later + "09000000";
  const struct {
    // In the masks 0x200 stands for a tail that is kept, with 0x400, 0x800 or 0x1000 for the codes
    // 03, 04 and 06. The writer gets back the number 09000000, a reader does not. In the last case
    // the time 20 equals that of the last record, so no tail is kept.
    std::string tail, mask, to_writer, to_reader;
  } cases[] = {
      {"03" + held + kOneAndAHalf, "3F060000", held + kOneAndAHalf, "03" + later + kOneAndAHalf},
      {kNoTail, "3F000000", "", kNoTail},
      {"04" + held + "FF", "3F0A0000", held + "FF", "04" + later + "FF"},
      {"06" + held, "3F120000", held, "06" + later},
      {"06 07" + Time(20) + "09000000", "3F000000", "", kNoTail},
  };
  ASSERT_EQ(writer_.Flush(NewPage(10, 20) + kNoTail), kOk);
  for (const auto& [tail, mask, to_writer, to_reader] : cases) {
    ASSERT_EQ(writer_.Flush(tail), kOk);
    EXPECT_EQ(writer_.Position(),
              Ok(mask + Time(20) + "01000000 4100 0100" + Time(10) + "4000" + to_writer));
    EXPECT_EQ(
        TraceClient(server_, TraceClient::kReader).Refresh(1, 0, 65),
        Ok("4100 0100" + Block(kCurrent, 1, 0, 10, 20, 1) + Entry(0, 10, 20) + "0000" + to_reader));
  }
}

TEST_F(TraceRequestsTest, AMalformedFlushChangesNothing) {
  EXPECT_EQ(writer_.Flush(Continue(20, 64, "BB") + kNoTail), kMalformed);
  ASSERT_EQ(writer_.Flush(NewPage(10, 20) + "06 07" + Time(21) + "09000000"), kOk);
  const std::string before = writer_.Position();
  // Two of these are one byte too long for a page of 4096: 64 + 4033 and 65 + 4032 both give 4097.
  const std::string endings[] = {
      "",
      "07",
      "05 00",
      "03 07" + Time(21),
      "01 05",
      "01 02" + NewPage(50, 60) + kNoTail,
      "81 2100" + Counted(Filler(40)) + kNoTail,
      "81 2300" + Counted(Filler(40)) + kNoTail,
      "81 2200" + Counted(Filler(29)) + kNoTail,
      "81 2200 FFFF 05",
      NewPage(50, 60, Filler(4033)) + kNoTail,
      Continue(50, 66, "BB") + kNoTail,
      Continue(50, 65, Filler(4032)) + kNoTail,
      "83 1000 0100 01  2200 0200 0200  4100 0000 05",
      "83 4000 0200 0101  2200 0200 0200  4100 0000 05",
      "83 FFFF 0200 0101  2200 0200 0200  4100 0000 05",
  };
  for (const std::string& ending : endings) {
    SCOPED_TRACE(ending.substr(0, 80));
    // The ending comes after two valid changes, so a server that stored while it was still reading
    // would show a new position.
    EXPECT_EQ(writer_.Flush(Continue(25, 65, "BB") + "02" + NewPage(30, 40) + ending), kMalformed);
    EXPECT_EQ(writer_.Position(), before);
  }
}

TEST_F(TraceRequestsTest, MetablocksAreListedByStartTimeAndUpdatedFromTheReadersLastPage) {
  ASSERT_EQ(writer_.Flush(NewPage(50, 55) + "02" + NewPage(60, 65, "AABB") + "02" +
                          NewPage(70, 75) + "01" + NewPage(10, 15) + kNoTail),
            kOk);
  const std::string later_pages = Entry(1, 60, 65) + Entry(2, 70, 75);
  const std::string first = Block(kClosed, 1, 2, 50, 75, 3) + Entry(0, 50, 55) + later_pages;
  const std::string second = Block(kCurrent, 2, 0, 10, 15, 1) + Entry(0, 10, 15);
  const std::string page = Served(Information(10, 15) + "AA") + kNoTail;

  // A list is sorted by start time, so the second metablock, which starts at 10, comes first. A
  // refresh keeps the order of writing.
  EXPECT_EQ(reader_.List(), Ok("0200" + second + first));
  EXPECT_EQ(reader_.Refresh(0, 0, 0), Ok("0000 0200" + first + second + page));
  // 4200 is the present size of the page that the reader named: it has 65 of 66 bytes. The page
  // sent along is the newest one, not the rest of this one.
  EXPECT_EQ(reader_.Refresh(1, 1, 65),
            Ok("4200 0200" + Block(kClosed, 1, 2, 50, 75, 2) + later_pages + second + page));
  EXPECT_EQ(reader_.Refresh(2, 0, 0), Ok("4100 0100" + second + page));
  // A metablock that does not exist, a page that does not exist, and more bytes than the page has.
  for (const std::string& reply :
       {reader_.Refresh(3, 0, 0), reader_.Refresh(1, 3, 0), reader_.Refresh(2, 0, 66)}) {
    EXPECT_EQ(reply, Bytes("07000000 73 00"));
  }
}

TEST_F(TraceRequestsTest, UpdatesGoToThoseWhoHaveRefreshedAndFollowOnFromEachOther) {
  const std::string update = HexU32(kReceiver) + "51 00";
  ASSERT_EQ(writer_.Flush(NewPage(10, 20) + kNoTail), kOk);
  ASSERT_THAT(reader_.Refresh(1, 0, 65), StartsWith(kOk));

  ASSERT_EQ(writer_.Flush(Continue(25, 65, "BB") + "02" + NewPage(30, 40) + kNoTail), kOk);
  EXPECT_EQ(reader_.Receive(),
            Bytes(update + "4200 0100" + Block(kCurrent, 1, 1, 10, 40, 2) + Entry(0, 10, 25) +
                  Entry(1, 30, 40) + Served(Information(30, 40) + "AA") + kNoTail));

  ASSERT_EQ(writer_.Flush("06 07" + Time(41) + "00000000"), kOk);
  // Continues from the update before, which brought page 1 with 65 bytes. So only that page is
  // listed, no page is sent (0000), and the tail is the news.
  EXPECT_EQ(reader_.Receive(), Bytes(update + "4100 0100" + Block(kCurrent, 1, 1, 10, 40, 1) +
                                     Entry(1, 30, 40) + "0000 06 07" + Time(41)));
}

TEST_F(TraceRequestsTest, AHandleBecomesTheWriterOnlyWhileThereIsNoOther) {
  EXPECT_EQ(reader_.Ask(0x09, "22000000"), kHasWriter);
  EXPECT_EQ(reader_.Ask(0x0F, "00020000 01"), kHasWriter);
  EXPECT_EQ(reader_.Position(), kHasWriter);
  EXPECT_EQ(reader_.Flush(kNoTail), kHasWriter);

  writer_.Send(0x0B);
  // Giving up the role has no reply; this answer shows that it has been handled and that the
  // handle can still read.
  ASSERT_EQ(writer_.List(), Ok("0000"));
  EXPECT_EQ(writer_.Flush("07"), kMalformed);
  EXPECT_EQ(reader_.Ask(0x09, "22000000"), kOk);
  EXPECT_EQ(reader_.Receive(), Bytes("22000000 79 01"));
  EXPECT_EQ(writer_.Flush(kNoTail), kHasWriter);

  reader_.Send(0x37);
  EXPECT_EQ(reader_.List(), kBadHandle);
  // A valid flush takes the free role by itself, as the refusal below shows. The malformed one
  // above did not, or the reader could not have become the writer.
  EXPECT_EQ(writer_.Flush(kNoTail), kOk);
  EXPECT_EQ(TraceClient(server_, TraceClient::kReader).Position(), kHasWriter);
}

TEST_F(TraceRequestsTest, InfoHasTheWantedFieldsThatTheWriterLastGave) {
  const std::string name = HexText(R"(\\c\p\a)");
  EXPECT_EQ(reader_.Ask(0x0D, "FF070000"),
            Ok("07030000 000000000000E03F 0102030405060708" + name + "04"));
  EXPECT_EQ(writer_.Ask(0x0F, "00010000" + name), kMalformed);
  EXPECT_EQ(writer_.Ask(0x0F, "04060000 1112131415161718 02"), kOk);
  // The second description replaced the first except for the name: 0x002 is asked for but no
  // longer there. 0x400 comes back unasked and has no bytes of its own.
  EXPECT_EQ(reader_.Ask(0x0D, "02030000"), Ok("00070000" + name + "02"));
}

TEST_F(TraceRequestsTest, FullPagesTakeLittleMoreRoomThanTheirSize) {
  constexpr std::uint32_t kPages = 1000;
  std::string body;
  for (std::uint32_t i = 0; i < kPages; ++i) {
    // Pages of 4084 and 4096 bytes take turns. The file may take at most a tenth more than 1000
    // full pages, 4,505,600 bytes.
    body += "02" + NewPage(i + 1, i + 1, Filler(i % 2 == 0 ? 4020 : 4032));
  }
  ASSERT_EQ(writer_.Flush(body + kNoTail), kOk);
  EXPECT_THAT(reader_.List(), EndsWith(Bytes(Entry(kPages - 1, kPages, kPages))));
  EXPECT_EQ(reader_.Page(1, 1), Ok(Served(Information(2, 2) + Filler(4032))));

  server_.Stop();
  const auto size = std::filesystem::file_size(server_.data_dir() / "db.db");
  EXPECT_GT(size, kPages * 4020);
  EXPECT_LT(size, kPages * 4096 * 11 / 10);
}

}  // namespace
}  // namespace jxhist::test
