/*
 * Makes allocations fail at one place after another on the test's own thread while it is inside a
 * call, and checks that the call either works or reports E_OUTOFMEMORY. Try runs a call under one
 * Shortage, TryAndRepeat makes a failed call again with memory back, and SweepAllocations moves
 * the failure further on until a trial ends without one. Code outside Try's inner scope has
 * memory, so the tests prepare their data before it and compare the stored data after it. A
 * difference there shows a value that was lost, doubled or stored although it was refused.
 */
#include <gmock/gmock.h>

#include <functional>
#include <limits>

#include "faults/fault_fixture.h"
#include "harness/editor_fixture.h"
#include "values/time_conversion.h"

// Memory runs out on the application's thread, inside a call.

namespace jxhist::test {
namespace {

using Plan = Shortage::Plan;
using Call = std::function<HRESULT()>;

// Whether the call worked. If not, it must have said why.
bool Try(Plan plan, const auto& call) {
  HRESULT result = S_OK;
  {
    // The shortage ends with this scope, so the checks below can allocate. HasStruck still answers
    // afterwards, because only the next Shortage resets it.
    const Shortage shortage(Shortage::Victim::kThisThread, plan);
    result = call();
  }
  // E_OUTOFMEMORY passes only if an allocation was really made to fail. Any other error fails the
  // test, struck or not, while S_OK is fine even after a strike, since the call may have managed
  // without that memory.
  if (result != E_OUTOFMEMORY || !Shortage::HasStruck()) {
    EXPECT_EQ(result, S_OK);
  }
  return result == S_OK;
}

// A call that has failed works when it is made again.
void TryAndRepeat(Plan plan, const auto& call) {
  // Only a failed call is repeated, so one that worked does not take effect twice.
  if (!Try(plan, call)) {
    EXPECT_EQ(call(), S_OK);
  }
}

// Sweeps the calls one after the other, so each runs many times and must bear repetition. A sweep
// first fails single allocations: the first, then the second, and so on. Then it fails runs of
// four: with 4 allowed, the fifth to the eighth fail.
void SweepEach(std::initializer_list<std::pair<const char*, Call>> calls) {
  for (const auto& entry : calls) {
    SCOPED_TRACE(entry.first);
    SweepAllocations([&](Plan plan) { TryAndRepeat(plan, entry.second); });
  }
}

using OutOfMemoryTest = FaultFixture;

TEST_F(OutOfMemoryTest, TheLibraryStartsWholeOrNotAtAll) {
  SweepAllocations([&](Plan plan) {
    // The result says nothing here, since the lambda returns S_OK whatever the start-up did. The
    // factory call below finds out instead.
    Try(plan, [] {
      ZeltoTraceCleanup();
      ZeltoTraceStartup();
      return S_OK;
    });
    ComPtr<IKeldrinEdit> editor;
    const HRESULT result = NewKeldrinEdit(computer_.c_str(), kDatabase, nullptr, editor.Put());
    // E_UNEXPECTED is taken to mean that the library did not start. Starting it again, now with
    // memory, must be enough for NewEditor to work, and leaves the library running for the next
    // trial.
    if (result == E_UNEXPECTED) ZeltoTraceStartup();
    EXPECT_TRUE(NewEditor());
  });
}

// A reference that a failure leaks would keep the fixture's clean-up waiting.
TEST_F(OutOfMemoryTest, FactoriesAndSessions) {
  const std::u16string name = Name(u"level");
  const TraceInfo info{.mask = kInfo.mask | TraceInfo::kName, .name = name.c_str()};
  const char16_t* const server = computer_.c_str();
  const char16_t* const process = process_.c_str();
  // The names and receivers are made once, before the sweeps, so that the failures fall on the
  // factories and not on the test's own preparations.
  const auto on_logger = MakeCom<FaultyLoggerReceiver>();
  const auto on_trace = MakeCom<FaultyTraceReceiver>();
  const auto on_event_logger = MakeCom<FaultyEventLoggerCallback>();
  const auto on_events = MakeCom<FaultyEventsReceiver>();
  // Creates the one trace that use_historical expects to find in the list of names.
  Log(Opened(NewLogger(u"level")), EachKind());

  const auto use_historical = [&](IZeltoDirectSession& session) {
    ComPtr<IZeltoDirectHistorical> database;
    TraceNameEntry* names = nullptr;
    std::uint32_t count = 0;
    HRESULT result = session.OpenHistorical(server, kDatabase, database.Put());
    if (result == S_OK) result = database->TraceNames(&names, &count);
    // The names are given back before a later step can fail and return. A count other than 1
    // becomes E_FAIL, which Try does not accept even during a shortage.
    if (result == S_OK) result = count == 1 ? database->FreeTraceNames(&names, count) : E_FAIL;
    if (result != S_OK) return result;
    // The ComPtr is a temporary, so the new object is released at the end of the statement, while
    // the shortage is still on.
    result = database->OpenTrace(info.name, nullptr, ComPtr<IZeltoTrace>().Put());
    if (result != S_OK) return result;
    return database->OpenTraceLogger(&info, 0, false, on_logger.get(),
                                     ComPtr<IZeltoTraceLogger>().Put());
  };
  const auto use_events = [&](IZeltoDirectSession& session) {
    ComPtr<IZeltoDirectEvents> database;
    HRESULT result = session.OpenEvents(server, kDatabase, database.Put());
    if (result != S_OK) return result;
    result = database->OpenEvents(process, on_events.get(), ComPtr<IZeltoEvents>().Put());
    if (result != S_OK) return result;
    return database->OpenEventLogger(process, on_event_logger.get(),
                                     ComPtr<IZeltoEventLogger>().Put());
  };
  // Wraps a use of a session into a call that makes its own session each time, so a repeated call
  // starts afresh. A session that was not created counts as E_OUTOFMEMORY, which Try accepts only
  // if the shortage struck.
  const auto in_session = [](auto use) -> Call {
    return [use] {
      ComPtr<IZeltoDirectSession> session;
      NewZeltoDirectSession(session.Put());
      return session ? use(*session) : E_OUTOFMEMORY;
    };
  };

  // The objects die inside these calls, so their release is swept along with their creation.
  SweepEach({
      {"trace logger",
       [&] {
         return NewZeltoTraceLogger(0, &info, 0, false, on_logger.get(),
                                    ComPtr<IZeltoTraceLogger>().Put());
       }},
      {"trace",
       [&] { return NewZeltoTrace(0, info.name, on_trace.get(), ComPtr<IZeltoTrace>().Put()); }},
      {"event logger",
       [&] {
         return NewZeltoEventLogger(0, process, on_event_logger.get(),
                                    ComPtr<IZeltoEventLogger>().Put());
       }},
      {"events",
       [&] { return NewZeltoEvents(0, process, on_events.get(), ComPtr<IZeltoEvents>().Put()); }},
      {"editor",
       [&] { return NewKeldrinEdit(server, kDatabase, nullptr, ComPtr<IKeldrinEdit>().Put()); }},
      {"historical session", in_session(use_historical)},
      {"events session", in_session(use_events)},
  });
}

TEST_F(OutOfMemoryTest, ATraceHoldsWhatItsLoggerAcceptedAndNothingElse) {
  // Past its limit, a blocking logger sends on the caller's thread.
  for (const std::uint32_t limit : {0, 1}) {
    SweepAllocations([&](Plan plan) {
      // A new trace for each trial keeps the values of earlier trials out of the comparison.
      const std::u16string trace = FreshTrace();
      TestLogger logger = Opened(NewLogger(trace, limit, /*blocking=*/true));
      const Points offered = EachKind();
      Points accepted;
      // Reserved before the shortage, so that the vector need not grow during it.
      accepted.reserve(offered.size());
      Try(plan, [&] {
        for (const Point& point : offered) {
          // Stops at the first refusal, so accepted holds exactly the points that the logger took.
          // If the third is refused, these are the points at times 1 and 2.
          if (const HRESULT result = Log(logger, point); result != S_OK) return result;
          accepted.push_back(point);
        }
        return logger->SetInfo(&kInfo);
      });
      // With memory back the same logger must take everything. These times are 101 to 106, after
      // the first batch, so the stored order is the order of acceptance.
      for (const Point& point : EachKind(100)) {
        EXPECT_EQ(Log(logger, point), S_OK);
        accepted.push_back(point);
      }
      EXPECT_EQ(logger->SetInfo(&kInfo), S_OK);
      // The logger is let go before the trace is read, so what it still holds has to be sent by
      // then.
      logger.Release();
      EXPECT_EQ(Stored(trace), accepted);
    });
  }
}

TEST_F(OutOfMemoryTest, TheLastReleaseStillSendsWhatIsLeftAndFreesTheTrace) {
  // The server would free the trace with the connection.
  const TestTrace keeps_connection = Opened(NewTrace(u"other"));
  // Runs on through all trials, because the events share one database. Reading from the present
  // time on then finds the event of this trial alone.
  std::uint64_t time = 0;
  SweepAllocations([&](Plan plan) {
    const std::u16string trace = FreshTrace();
    TestEventLogger event_logger = Opened(NewEventLogger());
    TestLogger logger = Opened(NewLogger(trace));
    Log(logger, EachKind());
    EXPECT_EQ(LogEvent(event_logger, ++time), S_OK);
    // Release has no error to report, so the checks below must show whether it did its work.
    Try(plan, [&] {
      event_logger.Release();
      logger.Release();
      return S_OK;
    });
    EXPECT_EQ(Stored(trace), EachKind());
    EXPECT_EQ(TimesOf(StoredEvents(time)), Times{time});
    // Opening a second logger for the same trace succeeds only if the first has let go of it.
    Opened(NewLogger(trace));
  });
}

TEST_F(OutOfMemoryTest, ReleaseAndCleanupEndEvenIfMemoryNeverComesBack) {
  TestEventLogger event_logger = Opened(NewEventLogger());
  TestLogger logger = Opened(NewLogger(u"level"));
  Log(logger, EachKind());
  EXPECT_EQ(LogEvent(event_logger, 1), S_OK);
  // Every allocation on this thread fails from the first one on. There is no sweep, as the point
  // is that the three steps come to an end, not what they manage to send.
  Try({.length = std::numeric_limits<int>::max()}, [&] {
    event_logger.Release();
    logger.Release();
    ZeltoTraceCleanup();
    return S_OK;
  });
  // Without a strike the test would have shown nothing.
  EXPECT_TRUE(Shortage::HasStruck());
}

TEST_F(OutOfMemoryTest, AQueryGoesOnWhereItRanOutOfMemory) {
  Log(Opened(NewLogger(u"level")), EachKind());
  const std::uint64_t start = 1;
  const std::uint64_t end = 0;
  const std::uint64_t interval = 2;
  const QueryOptions grid{.interval = 2e-7, .mode = Interpolation::kStep};
  // Brings the three ways to create a query into one shape, so that the same sweep serves them
  // all.
  const std::function<HRESULT(const TestTrace&, IZeltoTraceQuery**)> kinds[] = {
      [&](auto& trace, auto query) { return trace->CreateQuery(start, end, kTimeoutMs, query); },
      [&](auto& trace, auto query) {
        return trace->CreateQueryEx(&start, &end, kTimeoutMs, &grid, query);
      },
      [&](auto& trace, auto query) {
        return trace->CreateQueryRs(&start, &end, &interval, kTimeoutMs, query);
      },
  };
  for (const auto& create : kinds) {
    ComPtr<IZeltoTraceQuery> query;
    ASSERT_EQ(create(NewTrace(u"level"), query.Put()), S_OK);
    // Read without a shortage from the same data, this is the measure for each trial of this kind
    // of query.
    const Points expected = Drain(*query);
    // An empty pointer tells the lambda below that it has to create the query.
    query.Reset();
    SweepAllocations([&](Plan plan) {
      const TestTrace trace = Opened(NewTrace(u"level"));
      Points points;
      TryAndRepeat(plan, [&] {
        Point point;
        std::uint16_t flag = 0;
        // The repeated call goes on with the query that the first one made, and points keeps what
        // was read before the failure. A point that was skipped or given twice therefore shows in
        // the comparison.
        HRESULT result = query ? S_OK : create(trace, query.Put());
        while (result == S_OK &&
               (result = query->Next(&point.value, &point.time, &point.quality, &flag)) == S_OK) {
          // The growth of the test's own vector must not be hit, as only the library's allocations
          // are on trial.
          const Spared spared;
          points.push_back(point);
        }
        // The end of the data is how a full read finishes, so it counts as success.
        return result == ZELTO_E_NO_MORE_DATA ? S_OK : result;
      });
      query.Reset();
      EXPECT_EQ(points, expected);
    });
  }
}

TEST_F(OutOfMemoryTest, AnEnumeratorKeepsThePointThatItCouldNotGive) {
  // Holds on to the enumerator after the callback has returned, so that the test can read it on
  // its own thread, where the shortage strikes.
  class Keeper : public TraceReceiver {
   public:
    void OnPoints(std::uint32_t id, HRESULT result, IZeltoTracePointEnumerator* points) override {
      if (points == nullptr) return TraceReceiver::OnPoints(id, result, points);
      kept = ComPtr(points);
    }
    ComPtr<IZeltoTracePointEnumerator> kept;
  };
  Log(Opened(NewLogger(u"state")), {{VarData("starting up"), 1}, {VarData("running"), 2}});
  SweepAllocations([&](Plan plan) {
    const auto keeper = MakeCom<Keeper>();
    ComPtr<IZeltoTrace> trace;
    std::uint32_t id = 0;
    ASSERT_EQ(NewZeltoTrace(0, Name(u"state").c_str(), keeper.get(), trace.Put()), S_OK);
    ASSERT_EQ(trace->RequestPoints(1, 0, &id), S_OK);
    ASSERT_TRUE(keeper->WaitForAnswers());
    Point point;
    std::uint16_t flag = 0;
    // The first item is read with memory, so the sweep covers only the text value that follows it.
    ASSERT_EQ(keeper->kept->Next(&point.value, &point.time, &point.quality, &flag),
              S_OK);  // The break.
    TryAndRepeat(plan, [&] {
      const HRESULT result = keeper->kept->Next(&point.value, &point.time, &point.quality, &flag);
      return result == ZELTO_S_LAST_PIECE_NARROW ? S_OK : result;
    });
    // If the failed call had moved on, the repeated one would give the point at time 2.
    EXPECT_EQ(point.time, 1);
  });
}

TEST_F(OutOfMemoryTest, TheOtherCallsOfATrace) {
  Log(Opened(NewLogger(u"level")), {Number(1, 10), Number(5, 20), Number(2, 30)});
  SweepAllocations([&](Plan plan) {
    const TestTrace trace = Opened(NewTrace(u"level"));
    std::int64_t peak = 0;
    std::uint32_t tag = 0;
    UniqueBstr name;
    // A repeated call goes through all five requests again, so whatever they take as input is set
    // inside the lambda.
    TryAndRepeat(plan, [&] {
      std::uint32_t flags = Search::kForward | Search::kMaximum;
      std::uint32_t unused = 0;
      TraceInfo info{.mask = TraceInfo::kName};
      // The search starts at time 10 and goes forward to the greatest value. The values are 1, 5
      // and 2 at times 10, 20 and 30, so peak becomes 20.
      HRESULT result = trace->GetValue(&(peak = 10), &flags, 0, kTimeoutMs);
      if (result == S_OK) result = trace->GetLastValue(kTimeoutMs, &unused, &tag);
      if (result == S_OK) result = trace->GetPointCount(0, 0, kTimeoutMs, &unused);
      if (result == S_OK) result = trace->RequestPoints(0, 0, &unused);
      if (result == S_OK) result = trace->GetInfo(&info);
      // Taken over even if a request failed, so that the name is freed when the lambda runs again.
      name.reset(const_cast<BSTR>(info.name));
      return result;
    });
    EXPECT_EQ(peak, 20);
    EXPECT_EQ(static_cast<VarTag>(tag), VarTag::kNumber);
    EXPECT_EQ(View(name.get()), Name(u"level"));
    EXPECT_TRUE(trace.receiver->WaitForAnswers());
  });
}

TEST_F(OutOfMemoryTest, EventsAreStoredIfTheyWereAccepted) {
  const TestEventLogger logger = Opened(NewEventLogger());
  const TestEvents events = Opened(NewEvents());
  std::uint64_t time = 0;
  std::uint32_t alarm = 0;
  // The calls hold time by reference, so each trial writes at a time of its own.
  const Call calls[] = {
      [&] { return LogEvent(logger, time); },
      [&] {
        return logger->SetAlarm(time, u"valve", 1, kAreas, u"stuck", u"", u"", 1, false, &alarm);
      },
      [&] {
        const EventRecord record{.mask = EventRecord::kEventTime | EventRecord::kProcess,
                                 .time = time,
                                 .process = kDatabase};
        return events->WriteRecords(0, 1, &record);
      },
  };
  Times accepted;
  for (const Call& call : calls) {
    SweepAllocations([&](Plan plan) {
      ++time;
      // A refused time is left out and not tried again. If only the second trial is refused, the
      // stored times must begin 1, 3, 4.
      if (Try(plan, call)) accepted.push_back(time);
    });
  }
  const ReceivedEvents stored = StoredEvents();
  ASSERT_EQ(TimesOf(stored), accepted);

  const std::uint64_t id = stored.front().id;
  const char16_t* const text = u"seen and understood";
  // These calls use what the sweeps above left behind: the last alarm set, the last time, and the
  // id of the first stored event.
  SweepEach({
      {"ResetAlarm", [&] { return logger->ResetAlarm(time + 1, alarm, true); }},
      {"SendTextG", [&] { return logger->SendTextG(text); }},
      {"StartQuery", [&] { return events->StartQuery(0, 0, 0, &kAnyEvent, 1, 1, 1); }},
      {"QueryAtTime", [&] { return events->QueryAtTime(time, &kAnyEvent, 2); }},
      {"Acknowledge", [&] { return events->Acknowledge(1, &time, &id, &text, &text); }},
      {"DeleteEvents", [&] { return events->DeleteEvents(3, 1, &id); }},
      {"LogSystemEvent", [&] { return events->LogSystemEvent(1, text, 1, kAreas, 1, text, text); }},
  });
  const auto is_reset = testing::Field(&ReceivedEvent::kind, EventKind::kAlarmReset);
  // The sweep resets the same alarm many times, but just one reset may be stored. Contains is used
  // because other calls of the sweep may add events of their own.
  EXPECT_THAT(StoredEvents(time + 1), testing::Contains(is_reset).Times(1));
}

// Gives the editor tests a database with one trace of two points, a second apart, and one event.
// The members build on each other in the order of their declaration, from the folder to the
// export's destination.
class EditorOutOfMemoryTest : public FaultFixture {
 protected:
  // 2003-05-12, a time that exports can show.
  const std::uint64_t start_ = SecondsFractionToFileTime({3'135'621'598, 0});

  EditorOutOfMemoryTest() {
    Log(Opened(NewLogger(u"level")), {Number(1, start_), Number(2, start_ + 10'000'000)});
    EXPECT_EQ(LogEvent(Opened(NewEventLogger()), start_), S_OK);
  }

  // The operation writes the same `file`, whatever it went through.
  void SweepExport(HRESULT (IKeldrinEdit3::*operation)(NamedTable*), NamedTable request,
                   const std::filesystem::path& file) {
    const auto run = [&] { return (*editor_.*operation)(&request); };
    ASSERT_EQ(run(), S_OK);
    const std::string expected = ReadFile(file);
    // Without this, an export that wrote an empty file each time would pass.
    ASSERT_NE(expected, "");
    SweepAllocations([&](Plan plan) {
      // The file of the trial before must go, or an export that wrote nothing would be taken for a
      // good one.
      std::filesystem::remove(file);
      TryAndRepeat(plan, run);
      EXPECT_EQ(ReadFile(file), expected);
    });
  }

  NamedTable TraceExport(const char* format) const {
    return Table(format, {{"NumTraces", VarData::FromDouble(1)},
                          {"Traces", trace_},
                          {"Destination", destination_},
                          {"KeldrinRowFormat", VarData(u"{date} {time} {value[0]}\n")}});
  }

  const TempDir folder_;
  const std::filesystem::path file_ = folder_.path() / "run.dat";
  const VarData destination_{file_.u16string().c_str()};
  const VarData trace_{Name(u"level").c_str()};
  const ComPtr<IKeldrinEdit3> editor_ = NewEditor(MakeCom<ProgressRecorder>().get());
};

TEST_F(EditorOutOfMemoryTest, Administration) {
  NamedTable result("Result");
  NamedTable statistics = Table("TraceStatisticsRequest", {{"Traces", trace_}});
  // The old and the new name are the same, so the trace can still be found in the next trial and
  // by the calls that follow.
  NamedTable rename = Table("RenameTraces", {{"OldName", trace_}, {"NewName", trace_}});
  NamedTable archive = Table("Archive", {{"DestinationPath", VarData(u"copy")}});
  // DeleteDatabase comes last, because the calls before it need the data.
  SweepEach({
      {"TraceNames", [&] { return editor_->TraceNames(&result); }},
      {"DBStatistics", [&] { return editor_->DBStatistics(&result); }},
      {"TraceStatistics", [&] { return editor_->TraceStatistics(&statistics, &result); }},
      {"RenameTraces", [&] { return editor_->RenameTraces(&rename); }},
      {"Archive", [&] { return editor_->Archive(&archive); }},
      {"CompactDatabase", [&] { return editor_->CompactDatabase(); }},
      {"DeleteDatabase", [&] { return editor_->DeleteDatabase(); }},
  });
}

TEST_F(EditorOutOfMemoryTest, BrowsingWithANewEditor) {
  SweepAllocations([&](Plan plan) {
    const ComPtr<IKeldrinEdit3> editor = NewEditor();
    ComPtr<IZeltoBrowser> browser;
    BrowseItem item;
    BSTR folder = nullptr;
    TryAndRepeat(plan, [&] {
      // A repeated call skips what has been done already: the browser is kept, and a folder name
      // that was received is not asked for again, which would lose the first string.
      HRESULT result = browser ? S_OK : editor->CreateBrowser(nullptr, browser.Put());
      if (result == S_OK) result = browser->SetCurrentFolder(process_.c_str());
      if (result == S_OK && folder == nullptr) result = browser->GetCurrentFolder(&folder);
      // The trace is the first item, so a failed call that moved on would leave the repeated one
      // without it.
      return result == S_OK ? browser->GetNextItem(BrowseItem::kName, &item) : result;
    });
    EXPECT_EQ(View(UniqueBstr(folder).get()), process_);
    EXPECT_EQ(View(UniqueBstr(item.name).get()), Name(u"level"));
  });
}

TEST_F(EditorOutOfMemoryTest, TemplateExport) {
  SweepExport(&IKeldrinEdit3::Keldrin4Export, TraceExport("Keldrin4Export"), file_);
}

TEST_F(EditorOutOfMemoryTest, QuorinExport) {
  // This export derives its file's name from the destination: run.dat becomes run_0000.R64 in the
  // same folder.
  SweepExport(&IKeldrinEdit3::Keldrin4QuorinExport, TraceExport("Keldrin4QuorinExport"),
              folder_.path() / "run_0000.R64");
}

TEST_F(EditorOutOfMemoryTest, AlarmExportAndArchive) {
  SweepExport(&IKeldrinEdit3::ExportAlarms, Table("ExportAlarms", {{"Filename", destination_}}),
              file_);
  NamedTable archive = Table("ArchiveAlarms", {{"DestinationMachine", VarData(computer_.c_str())},
                                               {"DestinationPath", VarData(u"copy")}});
  SweepAllocations([&](Plan plan) {
    TryAndRepeat(plan, [&] {
      // A session that cannot be created is E_FAIL to this operation.
      const HRESULT result = editor_->ArchiveAlarms(&archive);
      // Translated so that Try applies its usual rule: the failure is accepted if the shortage
      // struck, and the repeated call must then return S_OK.
      return result == E_FAIL ? E_OUTOFMEMORY : result;
    });
  });
}

}  // namespace
}  // namespace jxhist::test
