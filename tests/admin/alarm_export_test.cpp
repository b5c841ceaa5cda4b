/*
 * Exports alarms through the editor into a file in a temporary folder and compares that file byte
 * for byte with the expected text. Records are stored over a direct connection to the server,
 * while the editor goes through the proxy, where rules can cut or refuse its requests. A fixed
 * time zone makes the local times in the file predictable. The remaining tests cover bad requests,
 * lost connections, cancelling, calls from the library's own callbacks and a full disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "admin/alarm_support.h"
#include "harness/editor_fixture.h"
#include "harness/event_receivers.h"
#include "support/ticks.h"
#include "support/time_zone.h"

namespace jxhist::test {
namespace {

using testing::ElementsAre;
using Fields = std::initializer_list<std::pair<const char*, VarData>>;

// Three batches, and more bytes than a file buffers.
constexpr std::size_t kMany = 250;

// The header ends in a comma, but the rows do not.
const std::string kHeader =
    "Event,Time,Priority,Process,Area,User,Object,Ack user,Comment,Description,\r\n";
const ProgressReport kPreparing{ProgressState::kRunning, 0, 1, "Preparing to export..."};
const ProgressReport kComplete{ProgressState::kEnded, 100, 100, "Operation complete."};

Match Batch() { return Answer(EventMessageCode::kQueryRecords); }

class AlarmExportTest : public EditorFixture {
 protected:
  // The library's threads read the zone.
  ~AlarmExportTest() override {
    // zone_ belongs to this class and goes before the members of the base class do. Whatever may
    // still read the zone therefore has to end here, not in the base's destructor.
    editor_.Reset();
    Stop();
  }

  // Opens a connection of its own for each call, so the fixed tag 1 cannot clash with an earlier
  // one. It returns once the server has confirmed the write, so an export that follows finds the
  // records.
  void Store(const std::vector<EventRecord>& records,
             const ComPtr<EventsReceiver>& receiver = MakeCom<EventsReceiver>()) {
    ComPtr<IZeltoEvents> events;
    ASSERT_EQ(NewZeltoEventsEx(0, u"*", receiver.get(), events.Put(), server_.computer().c_str(),
                               kDatabase.data()),
              S_OK);
    const auto count = static_cast<std::uint32_t>(records.size());
    ASSERT_EQ(events.As<IZeltoEventsEdit>()->WriteRecords(1, count, records.data()), S_OK);
    ASSERT_TRUE(receiver->WaitFor(1, EventsAnswer::kRecordsWritten));
  }

  void StoreEvents(std::size_t count) {
    Store(std::vector(count, EventRecord{.mask = EventRecord::kEventTime, .time = kNoon}));
  }

  // What an export of those gives.
  static std::string EventRows(std::size_t count) {
    // Ten columns, of which the kind and the time are filled. Noon UTC is 14:00 here because May
    // has summer time.
    std::string rows = kHeader;
    while (count-- > 0) rows += "'Event',2003-05-12 14:00:00.000,,,,,,,,\r\n";
    return rows;
  }

  HRESULT Export(Fields fields = {}, const char* format = "ExportAlarms") {
    NamedTable request = Table(format, {{"Filename", VarData(path_.u16string().c_str())}});
    // The given fields are set last, so a test can replace the default file name.
    for (const auto& [field, value] : fields) request.SetNamedValue(0, field, value);
    const HRESULT result = editor_->ExportAlarms(&request);
    reports_ = progress_->Take();
    return result;
  }

  // One hour ahead of UTC, two from the last Sunday in March to the last Sunday in October.
  const ScopedTimeZone zone_{"CET-1CEST,M3.5.0,M10.5.0/3"};
  // Must precede path_, which is built from it.
  const TempDir folder_;
  const std::filesystem::path path_ = folder_.path() / "alarms.csv";
  ProgressReports reports_;
};

TEST_F(AlarmExportTest, WritesTheSelectedRecordsByteForByte) {
  const char16_t* const areas[] = {u"hall", u"roof"};
  Store({{.mask = 0x7FDE,  // every field of an alarm
          .user = u"O'Neil",
          .time = kNoon + 187'125 * kMillisecond + 9'999,
          .resetTime = kNoon + 200 * kDay,
          .ackTime = kNoon + kDay / 2,
          .ackUser = u"bob",
          .ackComment = u"seen, twice",
          .priority = 599,
          .process = u"line",
          .tagName = u"valve",
          .areaCount = 2,
          .areas = areas,
          .description = u"90 \u2103",
          .extraText = u"left out"},
         {.mask = EventRecord::kEventTime | EventRecord::kProcess | EventRecord::kDescription,
          .time = kNoon,
          .process = u"P",
          .description = u"two\nlines"}});
  const std::string event = "'Event',2003-05-12 14:00:00.000,,'P',,,,,,'two\r\nlines'\r\n";
  // Shared by the three rows of the one alarm. Priority 599 comes out as 5, just the first area is
  // written, and a quote inside a text is doubled.
  const std::string rest =
      ",5,'line','hall','O''Neil','valve','bob','seen, twice','90 \xE2\x84\x83'\r\n";
  // 187,125 ms are 3 minutes and 7.125 seconds, so 12:03:07.125 UTC becomes 14:03:07.125. The
  // extra 9,999 ticks fall one short of a millisecond and are dropped, not rounded up.
  const std::string set = "'Set',2003-05-12 14:03:07.125" + rest;
  const std::string acknowledged = "'Ack''d',2003-05-13 02:00:00.000" + rest;
  // 200 days after 12 May is 28 November, when noon UTC is 13:00.
  const std::string reset = "'Reset',2003-11-28 13:00:00.000" + rest;  // in winter time

  ASSERT_EQ(Export(), S_OK);
  EXPECT_EQ(ReadFile(path_), kHeader + event + set + acknowledged + reset);
  // How many reports say that the file is being written depends on timing, so only the first two
  // and the last are compared.
  ASSERT_GE(reports_.size(), 3U);
  EXPECT_EQ(reports_[0], kPreparing);
  EXPECT_EQ(reports_[1], (ProgressReport{ProgressState::kRunning, 1, 100, "Writing to file..."}));
  EXPECT_EQ(reports_.back(), kComplete);

  // The window opens one second after the plain event and closes long before the reset, which
  // leaves two rows of the same alarm.
  ASSERT_EQ(Export({{"StartTime", Time(kNoon + kSecond)}, {"EndTime", Time(kNoon + kDay)}}), S_OK);
  EXPECT_EQ(ReadFile(path_), kHeader + set + acknowledged);

  // The lower-case "p" finds process "P", so case does not count.
  ASSERT_EQ(Export({{"Flags", Time(EventFilter::kProcess)}, {"Process", VarData(u"p")}}), S_OK);
  EXPECT_EQ(ReadFile(path_), kHeader + event);

  // An export that finds nothing leaves an empty file, without even the header, and the rows of
  // the previous export are gone.
  ASSERT_EQ(Export({{"Flags", Time(EventFilter::kSystemEvents)}}), S_OK);
  EXPECT_EQ(ReadFile(path_), "");
}

TEST_F(AlarmExportTest, ABadRequestLeavesTheFileAlone) {
  WriteFile(path_, "kept");
  const VarData number = VarData::FromDouble(1);

  EXPECT_EQ(Export({}, "ArchiveAlarms"), E_INVALIDARG);
  EXPECT_EQ(Export({{"EndTime", number}}), E_INVALIDARG);
  EXPECT_EQ(Export({{"Filename", number}}), E_INVALIDARG);
  EXPECT_EQ(Export({{"Flags", Time(EventFilter::kUser)}, {"User", number}}), E_INVALIDARG);
  EXPECT_EQ(Export({{"Flags", Time(EventFilter::kPriority)}, {"MaxPri", VarData(u"high")}}),
            E_INVALIDARG);
  // The path is that of a folder, which cannot be opened for writing. This is found out after the
  // first report, hence the single "Preparing" below.
  EXPECT_EQ(Export({{"Filename", VarData(folder_.path().u16string().c_str())}}), E_FAIL);
  EXPECT_THAT(reports_, ElementsAre(kPreparing));
  EXPECT_EQ(editor_->ExportAlarms(nullptr), E_INVALIDARG);
  EXPECT_EQ(ReadFile(path_), "kept");
}

TEST_F(AlarmExportTest, ALostConnectionIsAFailure) {
  StoreEvents(kMany);
  proxy_.Rewrite(Batch().Nth(2), [this](const Message&) {
    proxy_.CutAll();
    return MessageBuffer();
  });

  EXPECT_EQ(Export(), ZELTO_E_DISCONNECTED);
  EXPECT_EQ(reports_.back(), Failure("Export was halted, database is disconnected."));
  // The first batch of 100 is in the file and the second never arrived.
  EXPECT_EQ(ReadFile(path_), EventRows(100));

  proxy_.BeginOutage();
  EXPECT_EQ(Export(), ZELTO_E_DISCONNECTED);
}

TEST_F(AlarmExportTest, TheServersRefusalEndsTheWait) {
  for (const RequestCode code : {RequestCode::kOpenDataBase, RequestCode::kFlushEvents}) {
    // Without this the refusal to open the database would still apply in the second round, and the
    // flush would never be reached.
    proxy_.ClearRules();
    proxy_.Fail(Match(code).Always(), E_UNEXPECTED);
    EXPECT_EQ(Export(), E_UNEXPECTED);
    EXPECT_EQ(reports_.back(), Failure("Export was halted by error 0x8000ffff."));
  }
}

TEST_F(AlarmExportTest, ACancelStopsOneExport) {
  StoreEvents(kMany);
  CancelAt("Writing");
  EXPECT_EQ(Export(), E_ABORT);
  EXPECT_EQ(reports_.back(), Failure("Export was cancelled by the user."));

  progress_->OnReport(nullptr);
  EXPECT_EQ(Export(), S_OK);
  // The file holds the 250 rows once, so nothing of the cancelled export remains.
  EXPECT_EQ(ReadFile(path_), EventRows(kMany));
}

TEST_F(AlarmExportTest, ACallbackDoesNotWaitForItsOwnThread) {
  WriteFile(path_, "kept");
  std::vector<HRESULT> results;
  // Both calls wait for answers that the library's threads deliver. Made from a callback on such a
  // thread they could never see them, so they have to give up with a timeout and leave the file
  // alone.
  const auto export_and_archive = [&] {
    results.push_back(Export());
    NamedTable request =
        Table("ArchiveAlarms", {{"DestinationMachine", VarData(server_.computer().c_str())},
                                {"DestinationPath", VarData(u"copy")}});
    results.push_back(editor_->ArchiveAlarms(&request));
  };
  const auto receiver = MakeCom<EventsReceiver>();
  receiver->On(ConnectEvent::kDataBaseOpen, export_and_archive);
  receiver->on_data = [&](auto) {
    if (receiver->events().WaitFor(ConnectEvent::kDataBaseOpen)) export_and_archive();
  };
  Store({{.mask = EventRecord::kEventTime, .time = kNoon}}, receiver);

  // Two callbacks with two calls each.
  EXPECT_EQ(results, std::vector(4, ZELTO_E_TIMEOUT));
  EXPECT_EQ(ReadFile(path_), "kept");
}

TEST_F(AlarmExportTest, AFullDiskIsAFailure) {
  // One row is lost only when the file is closed.
  for (const std::size_t count : {std::size_t{1}, kMany}) {
    // On Linux /dev/full opens normally and fails when data is written out. A single row stays in
    // the buffer until the file is closed, while 250 rows overflow it earlier, so both places have
    // to notice the error.
    StoreEvents(count);
    EXPECT_EQ(Export({{"Filename", VarData(u"/dev/full")}}), E_FAIL);
    EXPECT_EQ(reports_.back(), Failure("Export was halted by error 0x80004005."));
  }
}

}  // namespace
}  // namespace jxhist::test
