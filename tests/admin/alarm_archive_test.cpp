/*
 * Runs the editor's ArchiveAlarms from one test server to another and checks what ends up in both
 * databases and in the progress reports. The editor reaches the servers through proxies, whose
 * rules hold, replace, refuse or cut messages at a chosen point, while the Database helpers
 * connect directly, so that their own traffic is neither counted nor disturbed. A test typically
 * fills the source, sets its rules and report callback, calls Archive() and compares the two
 * sides. The parameterised test at the end repeats one such run with a different mishap each time.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "admin/alarm_support.h"
#include "harness/editor_fixture.h"
#include "harness/event_receivers.h"
#include "support/ticks.h"

namespace jxhist::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// Enough for several batches, writes and deletes.
constexpr std::uint32_t kMany = 260;
// Request() passes data() on as a bare pointer, so this has to view a whole literal, with the NUL
// that follows it.
constexpr std::u16string_view kArchive = u"archive";

const ProgressReport kComplete{ProgressState::kEnded, 100, 100, "Archiving Complete"};

// A flush that starts with this entry, after the database handle and the channel's id.
Match FlushOf(EventOpcode opcode) {
  return Match([opcode](const Message& message) {
    constexpr std::size_t kFirstEntry = 8;
    // The code is tested first, so byte 8 is read from flush requests alone. A flush has to hold
    // at least nine bytes, and entries after the first are not looked at.
    return Match(RequestCode::kFlushEvents)(message) &&
           message.body()[kFirstEntry] == static_cast<std::uint8_t>(opcode);
  });
}

// A flush that holds the archive's own system event.
Match ClosingFlush() {
  return Match([](const Message& message) {
    // The search gives an empty range if the text is nowhere in the body. The request code is not
    // tested, so the text alone identifies the message.
    return !std::ranges::search(message.body(), std::string_view("Archived alarms")).empty();
  });
}

MessageBuffer OldVersion(const Message& request) {
  // The reply carries the id of the request it answers. With this body the editor is expected to
  // refuse the work that needs a newer server.
  return ServerMessage(request.id(), ReplyCode::kServerVersion, std::vector<std::uint8_t>{0, 1});
}

// Cuts the connection in place of passing the answer on.
void CutAt(Proxy& proxy, const Match& answer) {
  // The rule keeps a reference to the proxy, which must therefore outlive it. The empty buffer
  // stands in for the answer, which the editor never gets.
  proxy.Rewrite(answer, [&proxy](const Message&) {
    proxy.CutAll();
    return MessageBuffer();
  });
}

// Looks at a database without the proxies.
class Database {
 public:
  Database(const TestServer& server, std::u16string_view name) {
    ComPtr<IZeltoEvents> events;
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and gtest
    // does not allow that in a constructor.
    EXPECT_EQ(NewZeltoEventsEx(0, u"*", receiver_.get(), events.Put(), server.computer().c_str(),
                               std::u16string(name).c_str()),
              S_OK);
    events_ = events.As<IZeltoEventsEdit>();
  }

  // Alarm i is set i seconds after noon with priority i, and later acknowledged and reset.
  void AddAlarms(std::uint32_t count) {
    // The records hold no more than a pointer to this array, so it has to live until the last
    // WriteRecords call has returned.
    const char16_t* const areas[] = {u"boiler", u"hall"};
    for (std::uint32_t index = 0; index < count; ++index) {
      // Alarm 4, for example, is set at 12:00:04 with priority 4, acknowledged one tick later and
      // reset two ticks later, well before alarm 5 is set. The tests select alarms by these
      // numbers.
      const std::uint64_t time = kNoon + index * kSecond;
      const EventRecord alarm{.mask = 0x7FDE,  // every field of an alarm
                              .user = u"ann",
                              .time = time,
                              .resetTime = time + 2,
                              .ackTime = time + 1,
                              .ackUser = u"bob",
                              .ackComment = u"seen",
                              .priority = index,
                              .process = u"line",
                              .tagName = u"valve",
                              .areaCount = 2,
                              .areas = areas,
                              .description = u"too hot",
                              .extraText = u"\u2103"};
      // Each record is a write of its own with a fresh tag. A failed ASSERT leaves this method but
      // not the test that called it.
      ASSERT_EQ(events_->WriteRecords(++tag_, 1, &alarm), S_OK);
    }
    // By now tag_ is the tag of the last write, and that is the one answer waited for. The count
    // must be at least 1, or the tag would belong to some earlier call.
    ASSERT_TRUE(receiver_->WaitFor(tag_, EventsAnswer::kRecordsWritten));
  }

  // Each alarm once, without its id, which a copy does not keep.
  ReceivedEvents Alarms() {
    ReceivedEvents alarms = Query(EventFilter::kAlarms);
    // An acknowledged and reset alarm comes back as several records, one for each change of its
    // state. Keeping the one for its being set leaves one record per alarm, so sizes and positions
    // match the indexes in AddAlarms().
    std::erase_if(alarms, [](const auto& alarm) { return alarm.kind != EventKind::kAlarmSet; });
    for (ReceivedEvent& alarm : alarms) alarm.id = 0;
    return alarms;
  }

  ReceivedEvents SystemEvents() { return Query(EventFilter::kSystemEvents); }

 private:
  // Sends a query under a tag of its own and blocks until its end is reported, then returns what
  // the receiver has gathered under that tag. The checks are not fatal, as the method returns a
  // value, so after a failure the result may be incomplete.
  ReceivedEvents Query(std::uint32_t flags) {
    const EventFilter filter{.flags = flags};
    EXPECT_EQ(events_->StartQuery(0, 0, 0, &filter, 0, 0, ++tag_), S_OK);
    EXPECT_TRUE(receiver_->WaitFor(tag_, EventsAnswer::kQueryEnded));
    return receiver_->Records(tag_);
  }

  // Declared before events_, so that it is destroyed after the connection that reports to it.
  const ComPtr<EventsReceiver> receiver_ = MakeCom<EventsReceiver>();
  ComPtr<IZeltoEventsEdit> events_;
  // Counts writes and queries together, so no answer can be taken for that of another call on this
  // connection.
  std::uint32_t tag_ = 0;
};

class AlarmArchiveTest : public EditorFixture {
 protected:
  // Names the destination by its proxy, so that the rules of far_proxy_ apply to the archive run.
  // Tests change single fields of the result before they pass it to Archive().
  NamedTable Request(bool destructive) const {
    return Table("ArchiveAlarms", {{"DestinationMachine", VarData(far_proxy_.computer().c_str())},
                                   {"DestinationPath", VarData(kArchive.data())},
                                   {"Destructive", VarData::FromDouble(destructive ? 1 : 0)}});
  }

  // Takes the table by value because the editor wants a pointer to a mutable one, which lets
  // callers pass temporaries and constants. Taking the reports right after the call leaves
  // reports_ with those of this run.
  HRESULT Archive(NamedTable request) {
    const HRESULT result = editor_->ArchiveAlarms(&request);
    reports_ = progress_->Take();
    return result;
  }

  // Gives the source its alarms.
  ReceivedEvents Fill(std::uint32_t count) {
    // Returns the alarms as the source gives them back, not as they were written, so that later
    // comparisons set one query result against another.
    source_.AddAlarms(count);
    return source_.Alarms();
  }

  std::string Route() const {
    return ToUtf8(u"Archived alarms from " + proxy_.computer() + u" plant to " +
                  far_proxy_.computer() + u" archive");
  }

  // The order of these members matters: far_proxy_ needs the port of far_server_, and the
  // databases need their servers. Destruction runs backwards, so the databases let go before the
  // far proxy and server end.
  TestServer far_server_;
  Proxy far_proxy_{far_server_.port()};
  Database source_{server_, kDatabase};
  Database destination_{far_server_, kArchive};
  ProgressReports reports_;
};

TEST_F(AlarmArchiveTest, MovesEveryAlarmWholeAndRecordsThatInBothDatabases) {
  const ReceivedEvents alarms = Fill(kMany);
  ASSERT_THAT(alarms, SizeIs(kMany));

  ASSERT_EQ(Archive(Request(true)), S_OK);

  EXPECT_EQ(destination_.Alarms(), alarms);
  EXPECT_THAT(source_.Alarms(), IsEmpty());
  for (Database* database : {&source_, &destination_}) {
    const ReceivedEvents events = database->SystemEvents();
    // Fatal, because events[0] is read below.
    ASSERT_THAT(events, SizeIs(1));
    EXPECT_EQ(ToUtf8(events[0].description),
              Route() +
                  " from the beginning of time until the end of time for all alarms and "
                  "events. The alarms on the source database were deleted.");
    EXPECT_EQ(events[0].priority, 1000U);
    EXPECT_EQ(events[0].user, u"System");
    EXPECT_EQ(events[0].process, u"System");
    EXPECT_THAT(events[0].areas, ElementsAre(u"System"));
  }
  EXPECT_EQ(reports_.back(), kComplete);
}

TEST_F(AlarmArchiveTest, CopiesAndDescribesWhatTheRequestSelects) {
  const ReceivedEvents alarms = Fill(10);
  NamedTable request = Request(false);
  // The text patterns fit all ten alarms, "h*" through the second area, "hall". What narrows the
  // choice is the time and the minimum priority. Flags is carried as the bits of a time value,
  // hence Time() around something that is not a time.
  for (const auto& [field, value] : std::initializer_list<std::pair<const char*, VarData>>{
           {"StartTime", Time(kNoon + 2 * kSecond)},
           {"EndTime", Time(kNoon + 6 * kSecond)},
           {"Flags", Time(0x1FE2)},
           {"MinPri", VarData::FromDouble(4)},
           {"MaxPri", VarData::FromDouble(900)},
           {"User", VarData(u"a*")},
           {"AckUser", VarData(u"b*")},
           {"AckComment", VarData(u"s*")},
           {"Process", VarData(u"l*")},
           {"Tagname", VarData(u"v*")},
           {"Area", VarData(u"h*")},
           {"Description", VarData(u"t*")}}) {
    request.SetNamedValue(0, field, value);
  }

  ASSERT_EQ(Archive(request), S_OK);

  // The times leave alarms 2 to 6, and the minimum priority of 4 drops 2 and 3. Alarm 6 is set
  // exactly at EndTime, so that bound is inclusive.
  EXPECT_THAT(destination_.Alarms(), ElementsAre(alarms[4], alarms[5], alarms[6]));
  EXPECT_EQ(source_.Alarms(), alarms);
  EXPECT_EQ(ToUtf8(source_.SystemEvents().at(0).description),
            Route() +
                " from 2003-05-12 12:00:02 until 2003-05-12 12:00:06 for all alarms with a "
                "minimum priority of 4 and a maximum priority of 900 and the user matches a* "
                "and the acknowledging user matches b* and the acknowledging comment matches "
                "s* and the process name matches l* and the tag name matches v* and the area "
                "matches h* and the description matches t*.");
}

// The first run leaves one system event on either side, and the second asks for just such events
// to be moved. Two on each side means that both runs added their own and nothing else happened: a
// copied event would make three at the destination, a deleted one would leave one at the source.
TEST_F(AlarmArchiveTest, LeavesSystemEventsWhereTheyAre) {
  ASSERT_EQ(Archive(Request(true)), S_OK);
  NamedTable request = Request(true);
  request.SetNamedValue(0, "Flags", Time(EventFilter::kSystemEvents));

  ASSERT_EQ(Archive(request), S_OK);

  EXPECT_THAT(source_.SystemEvents(), SizeIs(2));
  EXPECT_THAT(destination_.SystemEvents(), SizeIs(2));
}

TEST_F(AlarmArchiveTest, KeepsEveryAlarmIfTheDestinationIsTheSource) {
  const ReceivedEvents alarms = Fill(kMany);
  NamedTable request = Request(true);
  // The source's own proxy and path make both ends the same database. The request stays
  // destructive, so the alarms survive only if the run does not delete what it has just been asked
  // to copy onto itself. Equality also rules out duplicates.
  request.SetNamedValue(0, "DestinationMachine", VarData(proxy_.computer().c_str()));
  request.SetNamedValue(0, "DestinationPath", VarData(kDatabase.data()));

  ASSERT_EQ(Archive(request), S_OK);

  EXPECT_EQ(source_.Alarms(), alarms);
}

TEST_F(AlarmArchiveTest, ReportsEachPhaseUntilItsAnswerComes) {
  Fill(1);
  // Three answers are held back: the end of the query, the confirmation of the write and that of
  // the deletion. The run cannot leave a phase until the callback below lets its answer go.
  proxy_.Hold(Answer(EventMessageCode::kQueryEnded));
  far_proxy_.Hold(Answer(EventMessageCode::kRecordsWritten));
  proxy_.Hold(Answer(EventMessageCode::kEventsDeleted));
  // The labels take turns while the query lasts. The second time, it is the write that is awaited.
  std::vector<std::string> labels;
  progress_->OnReport([&](const ProgressReport& report) {
    // A phase is reported again and again while it waits, so a repeated label is no new step.
    if (!labels.empty() && labels.back() == report.description) return S_OK;
    labels.push_back(report.description);
    // Label 3 is the second "Gathering Data", which shows the labels alternating, so the query may
    // end. Label 5 is "Deleting Data", so the deletion may be confirmed. Label 4 belongs to the
    // write and is released at the other proxy.
    if (labels.size() == 3 || labels.size() == 5) {
      EXPECT_TRUE(proxy_.WaitForHeld());
      proxy_.ReleaseHeld();
    } else if (labels.size() == 4) {
      EXPECT_TRUE(far_proxy_.WaitForHeld());
      // The source must not be asked to delete anything while the write is still unconfirmed, or a
      // failed write would lose alarms.
      EXPECT_EQ(proxy_.Count(FlushOf(EventOpcode::kDeleteEvents)), 0U);
      far_proxy_.ReleaseHeld();
    }
    return S_OK;
  });

  ASSERT_EQ(Archive(Request(true)), S_OK);

  EXPECT_THAT(labels, ElementsAre("Gathering Data", "Archiving Data", "Gathering Data",
                                  "Archiving Data", "Deleting Data", "Archiving Complete"));
  // The running reports count up by one from 0, whatever their phase. The last report is left out,
  // being the final one. The description is compared with itself, as the labels have been checked
  // above.
  for (std::size_t index = 0; index + 1 < reports_.size(); ++index) {
    EXPECT_EQ(reports_[index], (ProgressReport{ProgressState::kRunning, static_cast<double>(index),
                                               100, reports_[index].description}));
  }
}

TEST_F(AlarmArchiveTest, ACancelDeletesNothingAndDoesNotReachTheNextRun) {
  const ReceivedEvents alarms = Fill(3);
  proxy_.Hold(Answer(EventMessageCode::kQueryEnded));
  progress_->OnReport([this](const ProgressReport& report) {
    // Waiting for the held answer puts the cancel in the middle of the query, when the run cannot
    // finish by itself.
    if (report.state == ProgressState::kRunning && proxy_.WaitForHeld()) editor_->Cancel();
    return S_OK;
  });

  EXPECT_EQ(Archive(Request(true)), E_ABORT);
  EXPECT_EQ(reports_.back(), Failure("Archiving was cancelled by the user."));
  EXPECT_EQ(source_.Alarms(), alarms);
  EXPECT_THAT(source_.SystemEvents(), IsEmpty());

  // The callback would otherwise see the reports of the second run as well and could cancel it.
  progress_->OnReport(nullptr);
  EXPECT_EQ(Archive(Request(true)), S_OK);
}

TEST_F(AlarmArchiveTest, ACancelOnceTheRunIsRecordedFindsItComplete) {
  const ReceivedEvents alarms = Fill(3);
  // Keeps the run waiting for the source to store its closing event.
  proxy_.Hold(Answer(EventMessageCode::kRecordsAtTime));
  bool cancelled = false;
  progress_->OnReport([&](const ProgressReport& report) {
    // The closing flush stays counted once it has passed, so the flag is needed to cancel a single
    // time. Before that flush a cancel would still stop the run; from then on the result has to be
    // success.
    if (!cancelled && report.state == ProgressState::kRunning && proxy_.Count(ClosingFlush()) > 0) {
      EXPECT_TRUE(proxy_.WaitForHeld());
      editor_->Cancel();
      cancelled = true;
      proxy_.ReleaseHeld();
    }
    return S_OK;
  });

  EXPECT_EQ(Archive(Request(true)), S_OK);

  EXPECT_TRUE(cancelled);
  EXPECT_EQ(reports_.back(), kComplete);
  EXPECT_EQ(destination_.Alarms(), alarms);
  EXPECT_THAT(source_.Alarms(), IsEmpty());
  EXPECT_THAT(source_.SystemEvents(), SizeIs(1));
  EXPECT_THAT(destination_.SystemEvents(), SizeIs(1));
}

TEST_F(AlarmArchiveTest, RefusesARequestThatItCannotFollow) {
  const ProgressReport invalid = Failure("An Invalid argument was given to the archive command.");
  NamedTable number_for_time = Request(true);
  // A plain number is refused as a time, even though the field itself is known.
  number_for_time.SetNamedValue(0, "EndTime", VarData::FromDouble(37753.5));
  NamedTable number_for_path = Request(true);
  number_for_path.SetNamedValue(0, "DestinationPath", VarData::FromDouble(1));
  const ProgressReport nowhere = Failure("Unable to open the destination database.");

  // All four give the same result code, so the report is what tells them apart. The last request
  // has the right name but no destination. Exactly one report is expected, which means that no
  // phase was begun.
  for (const auto& [request, report] : std::initializer_list<std::pair<NamedTable, ProgressReport>>{
           {Table("ExportAlarms"), invalid},
           {number_for_time, invalid},
           {number_for_path, nowhere},
           {Table("ArchiveAlarms"), nowhere}}) {
    EXPECT_EQ(Archive(request), E_INVALIDARG);
    EXPECT_THAT(reports_, ElementsAre(report));
  }
  // Calls the editor directly, since Archive() can only pass the address of a real table.
  EXPECT_EQ(editor_->ArchiveAlarms(nullptr), E_INVALIDARG);
}

TEST_F(AlarmArchiveTest, StartsNoQueryUnlessBothServersCanDoTheirPart) {
  const auto not_supported = [](const std::string& what, const Proxy& server) {
    return ProgressReport{
        ProgressState::kFailed, 0, 1,
        what + " Alarms && Events is not supported for " + ToUtf8(server.computer()) + '.'};
  };
  // Both servers seem old, so the report shows which one was needed: the source for a destructive
  // run, the destination for a plain copy.
  proxy_.Answer(RequestCode::kServerVersion, OldVersion);
  far_proxy_.Answer(RequestCode::kServerVersion, OldVersion);

  EXPECT_EQ(Archive(Request(true)), ZELTO_E_NOT_SUPPORTED);
  EXPECT_THAT(reports_, ElementsAre(not_supported("Destroying", proxy_)));
  EXPECT_EQ(Archive(Request(false)), ZELTO_E_NOT_SUPPORTED);
  EXPECT_THAT(reports_, ElementsAre(not_supported("Archiving", far_proxy_)));
  // Queries travel in flushes, so a count of zero shows that the source was not asked for any
  // alarms.
  EXPECT_EQ(proxy_.Count(RequestCode::kFlushEvents), 0U);
}

TEST_F(AlarmArchiveTest, RemembersTheVersionOfItsOwnServerOnly) {
  ASSERT_EQ(Archive(Request(true)), S_OK);

  // A cancel that comes too late for a refused run does not stop the next.
  CancelAt("Archiving Alarms && Events is not supported");
  // The destination was new enough in the first run and is refused in the second, so its version
  // cannot have been remembered. The third run succeeds because this rule has been used up by
  // then.
  far_proxy_.Answer(RequestCode::kServerVersion, OldVersion);
  EXPECT_EQ(Archive(Request(true)), ZELTO_E_NOT_SUPPORTED);
  EXPECT_EQ(Archive(Request(true)), S_OK);

  // Three runs make one version request to the source and three to the destination.
  EXPECT_EQ(proxy_.Count(RequestCode::kServerVersion), 1U);
  EXPECT_EQ(far_proxy_.Count(RequestCode::kServerVersion), 3U);
}

TEST_F(AlarmArchiveTest, CopiesFromAServerThatIsTooOldToWriteRecords) {
  const ReceivedEvents alarms = Fill(3);
  proxy_.Answer(RequestCode::kServerVersion, OldVersion);
  // Any confirmed write of records at the source would cut its connection and fail the run. The
  // closing event still has to get there, which it does by a different kind of request.
  CutAt(proxy_, Answer(EventMessageCode::kRecordsWritten));

  ASSERT_EQ(Archive(Request(false)), S_OK);

  EXPECT_EQ(destination_.Alarms(), alarms);
  EXPECT_THAT(source_.SystemEvents(), SizeIs(1));
}

// The second Fill() goes through the connection opened before the deletion. It gives equal alarms
// because their times are fixed and Alarms() clears the ids.
TEST_F(AlarmArchiveTest, DeletingTheSourceTakesItsEventsAndLeavesTheArchive) {
  const ReceivedEvents alarms = Fill(3);
  ASSERT_EQ(Archive(Request(false)), S_OK);

  ASSERT_EQ(editor_->DeleteDatabase(), S_OK);

  EXPECT_THAT(source_.Alarms(), IsEmpty());
  EXPECT_THAT(source_.SystemEvents(), IsEmpty());
  EXPECT_EQ(destination_.Alarms(), alarms);
  // Whoever has the database open goes on using it.
  EXPECT_EQ(Fill(3), alarms);
}

TEST_F(AlarmArchiveTest, EndsIfAServerCannotBeReachedAtAll) {
  proxy_.BeginOutage();
  EXPECT_EQ(Archive(Request(false)), ZELTO_E_DISCONNECTED);
  EXPECT_EQ(reports_.back(), Failure("Archiving was halted, database is disconnected."));

  // The destination is asked for its version first, and cannot answer.
  far_proxy_.BeginOutage();
  // The source is still unreachable too, so a report that names the destination shows which of
  // them was tried first.
  EXPECT_EQ(Archive(Request(false)), ZELTO_E_DISCONNECTED);
  EXPECT_THAT(reports_,
              ElementsAre(ProgressReport{
                  ProgressState::kFailed, 0, 1,
                  "Keldrin database on " + ToUtf8(far_proxy_.computer()) + " is disconnected."}));
}

TEST_F(AlarmArchiveTest, WaitsForADestinationThatIsStillConnecting) {
  // Holds the request, not its answer, so the destination has not even begun to open the database
  // when the run starts. With no alarms to copy, the closing event is what has to wait for it.
  far_proxy_.Hold(RequestCode::kOpenDataBase);
  progress_->OnReport([&](const ProgressReport& report) {
    if (report.description == "Archiving Data") far_proxy_.ReleaseHeld();
    return S_OK;
  });

  ASSERT_EQ(Archive(Request(false)), S_OK);

  EXPECT_THAT(destination_.SystemEvents(), SizeIs(1));
}

// Something that goes wrong in the middle of a destructive archive. A connection that is cut comes
// back at once.
struct Mishap {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  // Sets the rules on the proxies and is called before the run starts.
  std::function<void(Proxy& source, Proxy& destination)> arrange;
  HRESULT result;
  // Otherwise all the alarms must still be at the source.
  bool after_copying;
};

std::vector<Mishap> Mishaps() {
  using enum EventOpcode;
  constexpr HRESULT kCut = ZELTO_E_DISCONNECTED;
  constexpr HRESULT kRefused = E_ACCESSDENIED;
  // From the deletion on, the destination holds all the alarms and the flag is true; up to the
  // write it is false. "CutAfterDelete" shows why the source is no use then: the deletion has been
  // done and only its answer is lost. The refusals use Always(), so that asking again does not
  // help.
  return {
      {"CutBeforeQuery", [](Proxy& from, Proxy&) { from.CutBefore(FlushOf(kQuery)); }, kCut, false},
      {"CutBetweenBatches",
       [](Proxy& from, Proxy&) { CutAt(from, Answer(EventMessageCode::kQueryRecords).Nth(2)); },
       kCut, false},
      {"CutBeforeWrite", [](Proxy&, Proxy& to) { to.CutBefore(FlushOf(kWriteRecords)); }, kCut,
       false},
      {"CutAfterWrite",
       [](Proxy&, Proxy& to) { CutAt(to, Answer(EventMessageCode::kRecordsWritten)); }, kCut,
       false},
      {"CutBeforeDelete", [](Proxy& from, Proxy&) { from.CutBefore(FlushOf(kDeleteEvents)); }, kCut,
       true},
      {"CutAfterDelete",
       [](Proxy& from, Proxy&) { CutAt(from, Answer(EventMessageCode::kEventsDeleted)); }, kCut,
       true},
      {"CutBeforeClosingEvent", [](Proxy&, Proxy& to) { to.CutBefore(ClosingFlush()); }, kCut,
       true},
      {"OpenRefused",
       [](Proxy&, Proxy& to) { to.Fail(Match(RequestCode::kOpenDataBase).Always(), kRefused); },
       kRefused, false},
      {"QueryRefused", [](Proxy& from, Proxy&) { from.Fail(FlushOf(kQuery).Always(), kRefused); },
       kRefused, false},
      {"WriteRefused",
       [](Proxy&, Proxy& to) { to.Fail(FlushOf(kWriteRecords).Always(), kRefused); }, kRefused,
       false},
      {"DeleteRefused",
       [](Proxy& from, Proxy&) { from.Fail(FlushOf(kDeleteEvents).Always(), kRefused); }, kRefused,
       true},
      {"ClosingEventRefused",
       [](Proxy& from, Proxy&) { from.Fail(ClosingFlush().Always(), kRefused); }, kRefused, true},
  };
}

class AlarmArchiveMishapTest : public AlarmArchiveTest,
                               public testing::WithParamInterface<Mishap> {};

TEST_P(AlarmArchiveMishapTest, EndsWithTheFailureAndLosesNoAlarm) {
  const Mishap& mishap = GetParam();
  const ReceivedEvents alarms = Fill(kMany);
  mishap.arrange(proxy_, far_proxy_);

  EXPECT_EQ(Archive(Request(true)), mishap.result);

  EXPECT_EQ(reports_.back(), Failure(mishap.result == ZELTO_E_DISCONNECTED
                                         ? "Archiving was halted, database is disconnected."
                                         : "Archiving was halted by error 0x80070005."));
  // One side must hold the full set. The other may hold part of it or nothing, depending on where
  // the run broke off, and is not checked.
  EXPECT_EQ((mishap.after_copying ? destination_ : source_).Alarms(), alarms);
}

// The empty prefix is allowed by gtest; the cases are told apart by the names from the table.
INSTANTIATE_TEST_SUITE_P(, AlarmArchiveMishapTest, testing::ValuesIn(Mishaps()),
                         [](const auto& mishap) { return mishap.param.name; });

}  // namespace
}  // namespace jxhist::test
