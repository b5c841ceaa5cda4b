/*
 * Sends the requests that delete, rename, list, measure and compact traces to a running server and
 * compares the replies and the database files with what they should be. The tests log pages
 * through the fixture, make a change, and look at the same traces again. Further clients with
 * handles of their own let a change meet a writer, a reader or the last user of a database.
 * Replies are text that begins with ok or refused, with the bytes in hex behind it.
 */
#include <filesystem>
#include <functional>

#include "server/admin_client.h"
#include "values/byte_reader.h"

namespace jxhist::test {
namespace {

class MaintenanceTest : public AdminFixture {
 protected:
  // Row i renames from[i] to to[i]. The rows take effect in order, so a later row sees the names
  // that the earlier ones have left.
  std::string Rename(const std::vector<std::string>& from, const std::vector<std::string>& to) {
    return Ask(0x83, Table("RenameTraces", {{"OldName", from}, {"NewName", to}}));
  }

  // Each entry as its name, a colon and its kind; or the refusal.
  std::string List(std::uint8_t code, const std::string& folder) {
    std::string reply = Ask(code, HexText(folder));
    if (!reply.starts_with(kOk)) return reply;
    const std::vector<std::uint8_t> bytes = FromHex(reply.substr(2));
    ByteReader body(bytes);
    std::string entries;
    for (auto count = body.Read<std::uint32_t>(); count > 0; --count) {
      const ByteSpan entry = body.ReadBytes(body.Read<std::uint32_t>());
      // The name has one byte in front of it and one behind. In an entry of 71 bytes whose text
      // begins at byte 64, the five characters of \\.\p are bytes 65 to 69. Byte 24 is the kind.
      entries.append(entry.begin() + 65, entry.end() - 1) += ':' + std::to_string(entry[24]) + ' ';
    }
    return entries;
  }
};

TEST_F(MaintenanceTest, ARefusedChangeChangesNothing) {
  Log(kA, NewPage(10, 20));
  const std::string before = Describe(kA);
  AdminClient logger(server_, "db");
  const std::string writer = logger.OpenWriter(kB);
  constexpr auto kNew = R"(\\c\p\new)";
  constexpr auto kTrailingText = "refused 28 00 BC 8A";

  // In the requests with two rows the first could be carried out alone, so a server that applied
  // row by row without undoing would be found out by the comparison below.
  EXPECT_EQ(Delete({kA, kB}), kHasWriter);
  EXPECT_EQ(Delete({kA, kC}), kNotFound);
  EXPECT_EQ(Delete({R"(\\c\p\a'x)"}), kTrailingText);
  EXPECT_EQ(Rename({kA, kB}, {kNew, kC}), kHasWriter);
  // The first row has already taken the name kA away, so the second finds no such trace.
  EXPECT_EQ(Rename({kA, kA}, {kNew, kC}), kNotFound);
  EXPECT_EQ(Rename({kA}, {R"(\\C\P\B)"}), "refused B7 00 07 80");
  EXPECT_EQ(Rename({kA}, {R"(\\c\p\a'x)"}), kTrailingText);
  EXPECT_EQ(Ask(0x81), kHasWriter);

  EXPECT_EQ(Describe(kA), before);
  EXPECT_EQ(logger.Ask(0x1B, writer + NewPage(1, 2) + kNoTail), kOk);
}

TEST_F(MaintenanceTest, RenamingMovesPagesAndTailRowByRow) {
  Log(kA, NewPage(10, 20), "06 07" + Time(21) + "00000000");
  Log(kB, NewPage(30, 40));
  const std::string a = Describe(kA);
  const std::string b = Describe(kB);
  // The first three rows swap the two traces by way of kC: a goes to kC, b to kA, then a from kC
  // to kB. The last row changes only the case of a name, which must not count as a name already
  // taken.
  ASSERT_EQ(Rename({kA, kB, kC, kA}, {kC, kA, kB, R"(\\c\p\A)"}), kOk);
  EXPECT_EQ(Describe(kA), b);
  EXPECT_EQ(Describe(kB), a);
  EXPECT_EQ(List(0x97, R"(\\c\p)"), R"(\\c\p\A:2 \\c\p\b:2 )");
}

TEST_F(MaintenanceTest, AReaderNeverTakesAnotherTraceForTheContinuationOfItsOwn) {
  // Each change takes the trace away from kA, and naming it twice in one deletion is no error. The
  // loop logs kA anew at its end, so the next change has a trace to work on.
  const std::function<std::string()> changes[] = {
      [&] { return Delete({kA, kA}); },
      [&] { return Rename({kA}, {kB}); },
      [&] { return Ask(0x81); },
  };
  // Names metablock 1, page 0 and 65 used bytes (4100). The trace logged later under kA begins at
  // the same keys, so a position alone cannot tell the two apart.
  const std::string refresh = "00000000 01000000 00000000 4100 00000000 01000000";
  Log(kA, NewPage(10, 20));
  for (const auto& change : changes) {
    AdminClient reader(server_, "db");
    const std::string followed = reader.OpenReader(kA);
    const std::string without_address = reader.OpenReader(kA, 0);
    reader.Get(0x11, followed + refresh);

    ASSERT_EQ(change(), kOk);
    EXPECT_EQ(reader.Receive(), Bytes("11000000 73 00"));
    EXPECT_EQ(reader.Ask(0x15, followed + "7F000000"), "ok 00 00");
    Log(kA, NewPage(30, 40));
    // Refused although kA exists again, because the position belongs to the trace that is gone.
    // Once the handle has listed the new trace, the same request is accepted.
    EXPECT_EQ(reader.Ask(0x11, without_address + refresh), Bytes("07000000 73 00"));
    reader.Get(0x15, without_address + "7F000000");
    EXPECT_TRUE(reader.Ask(0x11, without_address + refresh).starts_with(kOk));
  }
}

TEST_F(MaintenanceTest, ADeletedDatabaseGoesWithItsLastHandleUnlessItIsUsedAgain) {
  for (const std::string name : {"gone", "reused"}) {
    AdminClient deleter(server_, name);
    AdminClient other(server_, name);
    other.Log(kA, NewPage(10, 20), "06 07" + Time(21) + "00000000");
    ASSERT_EQ(deleter.Ask(0x81), kOk);
    // Closing has no reply. The next request is answered with kBadHandle only once the close has
    // been handled, so the test goes on with the handle surely gone.
    deleter.Send(0x39);
    ASSERT_EQ(deleter.Ask(0x7D), kBadHandle);

    EXPECT_EQ(other.Statistic("NumTraces"), 0);
    // Logging after the deletion keeps the file: reused.db stays with this one trace, while
    // gone.db goes with the handle closed below.
    if (name == "reused") other.Log(kB, NewPage(30, 40));
    other.Send(0x39);
    ASSERT_EQ(other.Ask(0x7D), kBadHandle);
  }
  EXPECT_FALSE(std::filesystem::exists(server_.data_dir() / "gone.db"));
  EXPECT_EQ(AdminClient(server_, "reused").Statistic("NumTraces"), 1);

  // Here the fixture's handle is not closed first, so the end of the server has to remove the
  // file.
  ASSERT_EQ(Ask(0x81), kOk);
  server_.Stop();
  EXPECT_FALSE(std::filesystem::exists(server_.data_dir() / "db.db"));
}

TEST_F(MaintenanceTest, CompactionGivesTheFreePagesBackAndKeepsTheRest) {
  Log(kA, FullPages(200));
  Log(kB, FullPages(20));
  const std::string kept = Describe(kB);
  ASSERT_EQ(Delete({kA}), kOk);
  const std::int64_t free = Statistic("FreePages");
  const std::int64_t total = Statistic("TotalPages");
  EXPECT_GE(free, 200);

  std::int64_t given_back = 0;
  // 0A000000 asks for at most 10 pages a step, and a reply of 0 ends the loop. With 205 free pages
  // it would take at least 21 steps.
  while (const std::uint32_t count = U32At(Get(0x8B, "0A000000"), 0)) {
    EXPECT_LE(count, 10);
    given_back += count;
  }
  EXPECT_EQ(given_back, free);
  EXPECT_EQ(std::filesystem::file_size(server_.data_dir() / "db.db"),
            (total - free) * Statistic("PageSize"));
  // SQLite shrinks the file only when the write-ahead log is carried over into it, so the log must
  // be empty while the server still runs.
  EXPECT_EQ(std::filesystem::file_size(server_.data_dir() / "db.db-wal"), 0);
  EXPECT_EQ(Describe(kB), kept);
}

TEST_F(MaintenanceTest, StatisticsSpanAllMetablocksAndTheTail) {
  Log(kA, NewPage(50, 60) + "01" + NewPage(10, 20));
  Log(kB, NewPage(30, 40), "06 07" + Time(45) + "00000000");
  const NamedTable table =
      GetTable(0x7B, Table("TraceStatisticsRequest", {{"Traces", {kB, kC, "?", kA}}}),
               "TraceStatisticsResponse");
  // The rows keep the order of the request. The tail at 45 moves the last time of kB but is no
  // page. An unknown name and an invalid one each give zeros instead of failing the request. For
  // kA, 10 comes from its second metablock and 60 from its first.
  const std::uint64_t expected[][3] = {{30, 45, 1}, {0, 0, 0}, {0, 0, 0}, {10, 60, 2}};
  ASSERT_EQ(table.RowCount(), std::size(expected));
  for (std::uint32_t row = 0; const auto& [first, last, pages] : expected) {
    EXPECT_EQ(table.GetNamedValue(row, "First Time").tag(), VarTag::kTime);
    EXPECT_EQ(table.GetNamedValue(row, "First Time").payload(), first);
    EXPECT_EQ(table.GetNamedValue(row, "Last Time").payload(), last);
    EXPECT_EQ(table.GetNamedValue(row++, "Pages").ToI64(), pages);
  }
}

TEST_F(MaintenanceTest, FoldersFollowTheSegmentsOfTheNames) {
  EXPECT_EQ(List(0x97, R"(\)"), "");
  for (const char* name : {R"(\\c\p\ab)", R"(\\c\p\a.x)", R"(\\C\P\A\y.z)", kA, R"(\\c\p\'q.r'.s)",
                           R"(\\.\p\_IDTraces\t)"}) {
    Log(name, "");
  }
  EXPECT_EQ(Get(0x97, HexText(R"(\\.)")),
            ' ' + Bytes("01000000 47000000 3C000000 81000000" + std::string(32, '0') + "0100" +
                        std::string(76, '0') + HexText(R"(\\.\p)")));
  // Kinds add up: 1 is a folder, 2 a trace, and \\c\p\a is 3 because it was logged itself and has
  // a.x below it. Code 97 lists the next level only, 99 the traces at or below the folder. A dot
  // separates like a backslash, except within quotes.
  const struct {
    std::uint8_t code;
    const char *folder, *entries;
  } cases[] = {
      {0x97, R"(\\)", R"(\\.:1 \\c:1 )"},
      {0x97, R"(\\c\p\)", R"(\\c\p\a:3 \\c\p\ab:2 \\c\p\'q.r':1 )"},
      {0x97, R"(\\c\p\A)", R"(\\c\p\a.x:2 \\C\P\A\y:1 )"},
      {0x97, R"(\\c\p\'q.r')", R"(\\c\p\'q.r'.s:2 )"},
      {0x97, R"(\\.\p\_IDTraces\t)", ""},
      {0x97, R"(\\c\p\q)", kNotFound},
      {0x97, R"(\\\c)", "refused 01 01 BC 8A"},
      {0x99, R"(\\c\p\a)", R"(\\c\p\a:2 \\c\p\a.x:2 \\C\P\A\y.z:2 )"},
      {0x99, R"(\\.)", R"(\\.\p\_IDTraces\t:2 )"},
  };
  for (const auto& [code, folder, entries] : cases)
    EXPECT_EQ(List(code, folder), entries) << folder;
}

}  // namespace
}  // namespace jxhist::test
