// Events and alarms from the logger, through the real server, to the receiver.

#include <gmock/gmock.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "harness/event_fixture.h"

namespace jxhist::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using Texts = std::vector<std::u16string>;

// Logs events and alarms through logger objects, reads them back through events objects, and
// compares what arrives as a short text of kinds and times. StoreHistory builds the five-record
// history that three of the tests start from; the others log their own, some while the connection
// is down or cut. An alarm goes by two numbers: the one its logger returns, which resets it, and
// the id on its records, which acknowledges or deletes it. The id is known only after a query, so
// a test must query before it can acknowledge.
constexpr std::array kAreas = {u"hall", u"Kessel Ω"};

// "set@10 ack@20": each record's kind, and the time that goes with it.
std::string Timeline(const ReceivedEvents& records) {
  // The records of one alarm share its set time in `time`, so an acknowledgement or reset has to
  // print its own field. An alarm set at 10 and reset at 30 would otherwise read "set@10
  // reset@10".
  std::string text;
  for (const ReceivedEvent& record : records) {
    if (!text.empty()) text += ' ';
    switch (record.kind) {
      case EventKind::kEvent:
        text += "event@" + std::to_string(record.time);
        break;
      case EventKind::kAlarmSet:
        text += "set@" + std::to_string(record.time);
        break;
      case EventKind::kAlarmReset:
        text += "reset@" + std::to_string(record.reset_time);
        break;
      case EventKind::kAlarmAcknowledged:
        text += "ack@" + std::to_string(record.ack_time);
        break;
    }
  }
  return text;
}

// Takes a copy, so the caller's records keep their ids. Needed to compare records across
// databases, where the ids may differ.
ReceivedEvents WithoutIds(ReceivedEvents records) {
  for (ReceivedEvent& record : records) record.id = 0;
  return records;
}

class EventHistoryTest : public EventFixture {
 protected:
  // Passes an area count of 1, so the event lies in "hall" alone, while alarms get both areas. The
  // area filter test relies on that difference.
  static void LogEvent(const TestEventLogger& logger, std::uint64_t time) {
    EXPECT_EQ(logger->LogEvent(time, u"pump", u"ann", 1, kAreas.data(), 100, u"started"), S_OK);
  }

  // Returns the logger's number for the alarm, for use with ResetAlarm. It is not the id that
  // Acknowledge takes.
  static std::uint32_t SetAlarm(const TestEventLogger& logger, std::uint64_t time,
                                bool flag = false) {
    std::uint32_t alarm = 0;
    EXPECT_EQ(logger->SetAlarmEx(time, u"boiler", kAreas.size(), kAreas.data(), u"too hot", u"bob",
                                 u"212 °C", 800, flag, &alarm, /*second_flag=*/true),
              S_OK);
    return alarm;
  }

  // The call takes parallel arrays; with a count of 1, the addresses of single values serve.
  static void Acknowledge(const TestEvents& events, std::uint64_t id, std::uint64_t time) {
    const char16_t* user = u"cleo";
    const char16_t* comment = u"valve opened";
    EXPECT_EQ(events->Acknowledge(1, &time, &id, &user, &comment), S_OK);
  }

  // Returns the alarms that were set and not yet reset at the given time. An acknowledgement does
  // not end an alarm and is not listed. The fresh tag keeps this answer apart from those of
  // earlier calls.
  std::string SetAt(const TestEvents& events, std::uint64_t time) {
    const EventFilter filter;
    EXPECT_EQ(events->QueryAtTime(time, &filter, ++tag_), S_OK);
    EXPECT_TRUE(events.receiver->WaitFor(tag_, EventsAnswer::kRecordsAtTime));
    return Timeline(events.receiver->Records(tag_));
  }

  // event@5, set@10 ack@20 reset@30, and set@40.
  void StoreHistory(const TestEvents& events) {
    const TestEventLogger logger = OpenEventLogger();
    LogEvent(logger, 5);
    const std::uint32_t alarm = SetAlarm(logger, 10);
    // Index 1 is the alarm, as event@5 sorts before it.
    Acknowledge(events, Query(events).at(1).id, 20);
    EXPECT_EQ(logger->ResetAlarm(30, alarm, /*flag=*/false), S_OK);
    // Never reset, and the logger is closed on return, so this alarm outlives its logger.
    SetAlarm(logger, 40);
  }

  std::uint32_t tag_ = 0;
};

TEST_F(EventHistoryTest, EveryStepOfAnAlarmCarriesAllItsFields) {
  const TestEvents events = OpenEvents();
  StoreHistory(events);

  const ReceivedEvents stored = Query(events);
  // Must stop the test on failure, because the lines below index into the records.
  ASSERT_EQ(Timeline(stored), "event@5 set@10 ack@20 reset@30 set@40");
  // One expected value serves three records: even the set record carries the later acknowledgement
  // and reset, since the query ran after both. Only the kind differs, and Timeline has already
  // checked that.
  ReceivedEvent alarm{.mask = 0xC7FDF,
                      .id = stored[1].id,
                      .time = 10,
                      .reset_time = 30,
                      .ack_time = 20,
                      .priority = 800,
                      .user = u"bob",
                      .ack_user = u"cleo",
                      .ack_comment = u"valve opened",
                      .process = u"plant",
                      .tag_name = u"boiler",
                      .areas = {kAreas.begin(), kAreas.end()},
                      .description = u"too hot",
                      .extra_text = u"212 °C"};
  for (std::size_t step = 1; step <= 3; ++step) {
    alarm.kind = stored[step].kind;
    EXPECT_EQ(stored[step], alarm) << step;
  }

  // Both bounds are inclusive and apply to the time of the step itself, so set@10 is left out
  // though its alarm was reset at 30. An end of 0 means no upper limit.
  EXPECT_EQ(Timeline(Query(events, {}, 20, 30)), "ack@20 reset@30");
  EXPECT_EQ(Timeline(Query(events, {}, 0, 19)), "event@5 set@10");
  EXPECT_EQ(Timeline(Query(events, {}, 31, 0)), "set@40");
  EXPECT_EQ(SetAt(events, 9), "");
  EXPECT_EQ(SetAt(events, 25), "set@10");
  EXPECT_EQ(SetAt(events, 1000), "set@40");  // although its logger is gone
}

TEST_F(EventHistoryTest, LoggersDoNotShareAlarmsOfTheSameNumber) {
  const TestEvents events = OpenEvents();
  const TestEventLogger first = OpenEventLogger();
  const TestEventLogger second = OpenEventLogger();
  const std::uint32_t alarm = SetAlarm(first, 10, /*flag=*/true);
  // The test makes sense only if both loggers give out the same number.
  ASSERT_EQ(SetAlarm(second, 11, /*flag=*/true), alarm);

  // The first record is the first logger's alarm, set at 10 against 11.
  Acknowledge(events, Query(events).at(0).id, 20);
  ASSERT_EQ(second->ResetAlarm(30, alarm, true), S_OK);

  EXPECT_TRUE(WaitUntil([&] { return !first.receiver->values().empty(); }));
  EXPECT_EQ(SetAt(events, 40), "set@10");
  EXPECT_THAT(first.receiver->values(), ElementsAre(alarm));
  EXPECT_THAT(second.receiver->values(), IsEmpty());
}

TEST_F(EventHistoryTest, EachFilterFieldSelects) {
  const TestEvents events = OpenEvents();
  StoreHistory(events);
  const char16_t* area = u"office";
  ASSERT_EQ(events->LogSystemEvent(50, u"root", 1, &area, 1000, u"backup", u"disk full"), S_OK);

  using F = EventFilter;
  const std::string acknowledged = "set@10 ack@20 reset@30";
  const std::string alarms = acknowledged + " set@40";
  // Patterns ignore case and know * and ?, while _ and % stand for themselves. Priority bounds are
  // inclusive: 799 shuts out the alarms at 800. Without kProcess only the object's own process is
  // searched, which is why event@50 from "backup" is missing elsewhere. A match on the
  // acknowledgement selects the whole alarm, its set record included.
  const std::vector<std::pair<EventFilter, std::string>> cases = {
      {{.flags = F::kEvents}, "event@5"},
      {{.flags = F::kAlarms}, alarms},
      {{.flags = F::kProcess, .process = u"*"}, "event@5 " + alarms},
      {{.flags = F::kSystemEvents}, ""},  // of its own process
      {{.flags = F::kSystemEvents | F::kEvents | F::kProcess, .process = u"BACK*"}, "event@50"},
      {{.flags = F::kPriority, .minPriority = 100, .maxPriority = 799}, "event@5"},
      {{.flags = F::kPriority, .minPriority = 101, .maxPriority = 800}, alarms},
      {{.flags = F::kUser, .user = u"A?N"}, "event@5"},
      {{.flags = F::kAckUser, .ackUser = u"cleo"}, acknowledged},
      {{.flags = F::kAckComment, .ackComment = u"*opened"}, acknowledged},
      {{.flags = F::kTagName, .tagName = u"pump"}, "event@5"},
      {{.flags = F::kTagName, .tagName = u"p_m%"}, ""},
      {{.flags = F::kArea, .area = u"kessel ?"}, alarms},
      {{.flags = F::kDescription, .description = u"too*"}, alarms},
      {{.flags = F::kExtraText, .extraText = u"*°C"}, alarms},
      {{.flags = F::kUser | F::kTagName, .user = u"ann", .tagName = u"boiler"}, ""},
  };
  for (const auto& [filter, expected] : cases) {
    EXPECT_EQ(Timeline(Query(events, filter)), expected) << std::hex << filter.flags;
  }
}

TEST_F(EventHistoryTest, RecordsAreCopiedToAnotherDatabaseAndDeleted) {
  const TestEvents source = OpenEvents();
  const TestEvents archive = OpenEvents(u"archive");
  StoreHistory(source);
  const ReceivedEvents stored = Query(source);

  // The records last only for the call, so the copy is made from within it.
  const TestEvents copier = OpenEvents();
  copier.receiver->on_data = [&](std::span<const EventRecord> records) {
    std::uint64_t last_id = 0;
    for (const EventRecord& record : records) {
      // The steps of an alarm follow one another with the same id, and writing one of them stores
      // the whole alarm. Five records thus lead to three writes: the event, the alarm of 10 and
      // the alarm of 40.
      if (std::exchange(last_id, record.eventId) == record.eventId) continue;
      EXPECT_EQ(archive->WriteRecords(/*tag=*/1, 1, &record), S_OK);
    }
  };
  Query(copier);
  ASSERT_TRUE(archive.receiver->WaitFor(1, EventsAnswer::kRecordsWritten));

  // The second id stands for the set, acknowledgement and reset together, so two ids remove four
  // records.
  const std::array ids = {stored.at(0).id, stored.at(1).id};
  ASSERT_EQ(source->DeleteEvents(/*tag=*/2, ids.size(), ids.data()), S_OK);
  ASSERT_TRUE(source.receiver->WaitFor(2, EventsAnswer::kEventsDeleted));

  EXPECT_EQ(Timeline(Query(source)), "set@40");
  EXPECT_EQ(WithoutIds(Query(archive, {.flags = EventFilter::kProcess, .process = u"*"})),
            WithoutIds(stored));
}

TEST_F(EventHistoryTest, AlarmIsAcknowledgedAndResetAcrossAServerRestart) {
  const TestEvents events = OpenEvents();
  const TestEventLogger logger = OpenEventLogger();
  const std::uint32_t alarm = SetAlarm(logger, 10, /*flag=*/true);
  const std::uint64_t id = Query(events).at(0).id;

  server_.Stop();
  ASSERT_TRUE(logger.events().WaitFor(ConnectEvent::kDisconnected));
  // Made while the server is stopped; the call must still succeed and take effect after the
  // restart.
  Acknowledge(events, id, 20);
  server_.Start();
  ASSERT_TRUE(logger.events().WaitFor(ConnectEvent::kReconnected));
  ASSERT_EQ(logger->ResetAlarm(30, alarm, true), S_OK);

  EXPECT_EQ(Timeline(Query(events)), "set@10 ack@20 reset@30");
}

TEST_F(EventHistoryTest, AlarmThatIsSentTwiceIsStoredOnce) {
  const TestEvents events = OpenEvents();
  const TestEventLogger logger = OpenEventLogger();
  Query(events);  // the logger has been announced, so the next flush is the alarm's

  // Has to be armed before the alarm is set, or its flush could pass uncut.
  proxy_.CutAfter(RequestCode::kFlushEvents);
  const std::uint32_t alarm = SetAlarm(logger, 10);
  ASSERT_TRUE(logger.events().WaitFor(ConnectEvent::kReconnected));
  ASSERT_EQ(logger->ResetAlarm(30, alarm, true), S_OK);

  EXPECT_EQ(Timeline(Query(events)), "set@10 reset@30");
  // A second copy of the alarm would have missed the reset and would still show as set here.
  EXPECT_EQ(SetAt(events, 40), "");
}

TEST_F(EventHistoryTest, WhatIsQueuedDuringAnOutageArrivesInOrder) {
  const TestEvents events = OpenEvents();
  const TestEventLogger logger = OpenEventLogger();
  proxy_.BeginOutage();
  ASSERT_TRUE(logger.events().WaitFor(ConnectEvent::kDisconnected));

  // All at one time, so that only the order of arrival orders them.
  Texts logged;
  // Gives 250 different one-character texts, 0x100 to 0x1F9, so a lost, doubled or swapped event
  // shows up.
  for (char16_t letter = 0x100; letter < 0x100 + 250; ++letter) {
    const std::u16string& text = logged.emplace_back(1, letter);
    ASSERT_EQ(logger->LogEvent(7, nullptr, nullptr, 1, kAreas.data(), 0, text.c_str()), S_OK);
  }
  // The number must be available without the server, since the reset uses it during the outage.
  ASSERT_EQ(logger->ResetAlarm(30, SetAlarm(logger, 10), true), S_OK);
  const EventFilter filter{.flags = EventFilter::kEvents};
  ASSERT_EQ(events->StartQuery(0, 0, 0, &filter, /*p2=*/100, 0, /*tag=*/1), S_OK);

  proxy_.EndOutage();
  // Waits for the end of the query, as the 250 events come in several answers of at most 100.
  ASSERT_TRUE(events.receiver->WaitFor(1, EventsAnswer::kQueryEnded));
  Texts arrived;
  for (const EventsReceiver::Answer& answer : events.receiver->Answers(1)) {
    EXPECT_LE(answer.records.size(), 100);
    for (const ReceivedEvent& record : answer.records) arrived.push_back(record.description);
  }
  EXPECT_THAT(arrived, ElementsAreArray(logged));
  EXPECT_EQ(Timeline(Query(events, {.flags = EventFilter::kAlarms})), "set@10 reset@30");
}

}  // namespace
}  // namespace jxhist::test
