#include <SQLiteCpp/Database.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "faults/fault_fixture.h"
#include "harness/editor_fixture.h"

namespace jxhist::test {
namespace {

class FullDiskTest : public FaultFixture {
 protected:
  // No file of the server can be written beyond `size`.
  void LimitFiles(rlim_t size) {
    rlimit limit{};
    // The present limits are read first because only the soft one is to change. With the hard
    // limit kept, a later call with RLIM_INFINITY can raise the soft limit again, up to that hard
    // limit.
    ASSERT_EQ(prlimit(server_.pid(), RLIMIT_FSIZE, nullptr, &limit), 0);
    limit.rlim_cur = std::min(size, limit.rlim_max);
    ASSERT_EQ(prlimit(server_.pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
  }

  // The database's write-ahead log, to which every commit is appended.
  std::filesystem::path LogFile() const {
    for (const auto& entry : std::filesystem::directory_iterator(data_.path())) {
      if (entry.path().string().ends_with("-wal")) return entry.path();
    }
    throw std::runtime_error("no database is open");
  }

  void ExpectSoundAfterCrash() {
    std::string file = LogFile();
    // Cuts the suffix from the log's name, so db.db-wal becomes db.db. The search runs from the
    // end because the folder's name may hold a dash too.
    file.resize(file.rfind('-'));
    // SIGKILL gives the server no chance to tidy up, so opening the file below has to recover from
    // the log. That connection is a temporary and is closed before the server starts again.
    server_.Stop(SIGKILL);
    EXPECT_EQ(SQLite::Database(file, SQLite::OPEN_READWRITE)
                  .execAndGet("PRAGMA integrity_check")
                  .getString(),
              "ok");
    server_.Start();
  }
};

TEST_F(FullDiskTest, AcceptedDataArrivesOnceWhenThereIsRoom) {
  const TestEventLogger event_logger = Opened(NewEventLogger());
  const TestLogger logger = Opened(NewLogger(u"level"));
  Points points;
  Times events;
  std::uint64_t time = 0;

  // The disk fills before a commit, inside its first page, and some commits later.
  for (const std::uintmax_t room : {0, 1'000, 50'000}) {
    SCOPED_TRACE(room);
    // The log has grown since the last round, so the room is counted from its size now.
    LimitFiles(std::filesystem::file_size(LogFile()) + room);
    // The logger turns values away once the server has turned it away. Events go in the same pass.
    ASSERT_TRUE(WaitUntil([&] {
      // In a round's last pass the value is refused but its event is accepted, so events gets that
      // time and points does not.
      events.push_back(++time);
      EXPECT_EQ(LogEvent(event_logger, time), S_OK);
      const Point point{VarData(std::string(200, 'v').c_str()), time};
      if (Failed(Log(logger, point))) return true;
      points.push_back(point);
      return false;
    }));

    LimitFiles(RLIM_INFINITY);
    // Waiting for at least the expected number lets a value that was stored twice through to the
    // comparison below, which then fails.
    EXPECT_TRUE(WaitUntil([&] { return Stored(u"level").size() >= points.size(); }));
    EXPECT_EQ(Stored(u"level"), points);
    EXPECT_EQ(TimesOf(StoredEvents()), events);
  }

  // The full disk must not have cost the connection, so the reconnection awaited below can only
  // come from the crash.
  EXPECT_EQ(logger.events().Count(ConnectEvent::kDisconnected), 0);
  ExpectSoundAfterCrash();
  ASSERT_TRUE(logger.events().WaitFor(ConnectEvent::kReconnected));
  EXPECT_EQ(Stored(u"level"), points);
  EXPECT_EQ(TimesOf(StoredEvents()), events);
}

TEST_F(FullDiskTest, ARefusedRequestChangesNothingAndReadersGoOn) {
  Log(Opened(NewLogger(u"level")), EachKind());
  // Opening a database takes room too.
  const TestTrace keeps_database_open = Opened(NewTrace(u"level"));
  const ComPtr<IKeldrinEdit3> editor = NewEditor();
  NamedTable removal = Table("DeleteTracesByURL", {{"Traces", VarData(Name(u"level").c_str())}});
  NamedTable archive = Table("Archive", {{"DestinationPath", VarData(u"copy")}});

  LimitFiles(0);
  EXPECT_EQ(editor->DeleteTraces(&removal), E_FAIL);
  EXPECT_EQ(editor->DeleteDatabase(), E_FAIL);
  EXPECT_EQ(editor->Archive(&archive), E_FAIL);
  TestLogger newcomer = NewLogger(u"flow");
  // The logger takes these values although its trace cannot be opened. They wait in it until the
  // limit is lifted, and the same object is opened then.
  Log(newcomer, EachKind());
  EXPECT_TRUE(newcomer.events().WaitFor(ConnectEvent::kOpeningTrace, E_FAIL));
  EXPECT_EQ(Stored(u"level"), EachKind());

  LimitFiles(RLIM_INFINITY);
  Opened(std::move(newcomer));
  EXPECT_EQ(Stored(u"flow"), EachKind());
  EXPECT_EQ(editor->Archive(&archive), S_OK);
  ExpectSoundAfterCrash();
}

}  // namespace
}  // namespace jxhist::test
