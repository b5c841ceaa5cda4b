// What event loggers and events objects send and how they take what they are sent. The proxy
// answers the flushes in the server's place.

#include <gmock/gmock.h>

#include <array>
#include <functional>

#include "connection/settings.h"
#include "events/event_logger.h"
#include "events/events_dbase.h"
#include "harness/event_fixture.h"
#include "harness/raw_client.h"
#include "support/hex.h"
#include "values/byte_writer.h"
#include "values/packed_string.h"

namespace jxhist::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr std::array kAreas{u"A", u"B"};
constexpr EventFilter kNoFilter;

// The packed forms of "plant" and of kAreas with their count.
const std::string kPlant = " 28 706c616e74 00 ";
// The first byte of a short packed text is eight times its length in bytes: 5 gives 28, 1 gives
// 08. A text that needs two bytes per character adds 2, so the euro sign, two bytes, starts with
// 12 and ends with two zero bytes.
const std::string kAreasAB = " 02000000 084100 084200 ";

std::string U32(std::size_t value) {
  // Writes the number in little-endian order. The blanks around it let the results be joined with
  // other hex text.
  MessageBuffer buffer;
  ByteWriter(buffer).Write(static_cast<std::uint32_t>(value));
  return ' ' + Hex(buffer) + ' ';
}

// An opcode, the length of the payload and the payload.
std::string Entry(const std::string& opcode, const std::string& payload) {
  // The length counts bytes, not digits: the payload "086700" gives 03000000.
  return opcode + U32(FromHex(payload).size()) + payload;
}

std::string Id(const TestEventLogger& logger) {
  return U32(static_cast<EventLogger&>(*logger.object.get()).user_id());
}

std::string Id(const TestEvents& events) {
  return U32(static_cast<EventsDBase&>(*events.object.get()).user_id());
}

// An alarm with one area and no texts, for tests that care about the id and the result rather than
// the record.
HRESULT SetAlarm(const TestEventLogger& logger, std::uint32_t* id) {
  return logger->SetAlarm(1, nullptr, 1, kAreas.data(), nullptr, nullptr, nullptr, 0, false, id);
}

class EventChannelTest : public EventFixture {
 protected:
  // The logging thread never comes by, so each flush is one that the test causes.
  EventChannelTest() : EventFixture({{"LogPeriod", 3'600'000}}) { ConfirmFlushes(); }

  // ClearRules drops this rule too, so a test that clears the rules has to call this again. Rules
  // added earlier win over it, which lets a test fail or intercept particular flushes first.
  void ConfirmFlushes() {
    proxy_.Answer(Match(RequestCode::kFlushEvents).Always(),
                  [](const Message& request) { return SuccessReply(request); });
  }

  // A user that leaves flushes its channel.
  void Flush() { OpenEvents().Release(); }

  // The flushes since the last call, each from its batch section on.
  std::vector<std::string> Flushes() {
    std::vector<std::string> flushes;
    for (const Message& request : proxy_.Requests(RequestCode::kFlushEvents)) {
      ByteReader reader(request.body());
      // Skips the database handle. The channel that follows is kept because Inject has to address
      // its messages to it.
      reader.Read<std::uint32_t>();
      channel_ = reader.Read<std::uint32_t>();
      flushes.push_back(Hex(reader.Rest()));
    }
    proxy_.ClearRequests();
    return flushes;
  }

  // Sends a message, from its code on, to the channel. That needs a logger, or an earlier flush.
  void Inject(const std::string& message) {
    // Without a known channel, a flush is provoked and read back. This also throws away the
    // flushes recorded so far, including a logger's opening marker 63, so tests that inject first
    // don't see it later.
    if (channel_ == 0) {
      Flush();
      Flushes();
    }
    proxy_.Inject(MessageBuffer(FromHex(U32(channel_) + message)));
  }

  // Returns when all that was injected earlier has been dealt with.
  void AwaitDelivery(const TestEvents& events) {
    // Messages are handled in the order in which they arrive, so once this answer is there, the
    // earlier ones are done. Tests must not use the tag for anything else.
    constexpr std::uint32_t kTag = 999;
    Inject("40 00" + Id(events) + U32(kTag));
    ASSERT_TRUE(events.receiver->WaitFor(kTag, EventsAnswer::kQueryEnded));
  }

  // Keeps new objects from learning their name and database until the proxy lets go.
  void HoldRegistrations() { proxy_.Hold(Match(RegistrationCode::kRegisterEvents).Always()); }

  // Zero until Flushes has seen a flush.
  std::uint32_t channel_ = 0;
};

// 63 opens the first flush and 65, in a flush of its own, follows the logger's release. The texts
// go ahead of the records although they were queued last.
TEST_F(EventChannelTest, LoggerSendsTextsThenRecordsBetweenItsMarkers) {
  TestEventLogger logger = OpenEventLogger();
  const std::string self = Id(logger);
  std::uint32_t full = 0;
  std::uint32_t bare = 0;
  ASSERT_EQ(logger->LogEvent(0x11, u"t", u"u", 2, kAreas.data(), 7, u"\u20ac"), S_OK);
  // The empty tag name and the null user are left out along with their mask bits: e03c becomes
  // 6034. A severity of 2000, d0070000, is accepted here, though LogSystemEvent refuses anything
  // above 1000.
  ASSERT_EQ(logger->LogEvent(0x12, u"", nullptr, 2, kAreas.data(), 2000, u"d"), S_OK);
  ASSERT_EQ(
      logger->SetAlarmEx(0x13, u"t", 2, kAreas.data(), u"d", u"u", u"x", 8, true, &full, true),
      S_OK);
  ASSERT_EQ(SetAlarm(logger, &bare), S_OK);
  ASSERT_EQ(logger->ResetAlarm(0x14, full, false), S_OK);
  ASSERT_EQ(logger->ResetAlarm(0x15, full, false), S_OK);  // It is no longer set.
  ASSERT_EQ(logger->ResetAlarm(0x16, bare, true), S_OK);
  ASSERT_EQ(logger->SendTextG(u"g"), S_OK);
  ASSERT_EQ(logger->SendTextQ(u""), S_OK);
  logger.Release();

  // Seven calls make six records, because resetting an alarm that is no longer set succeeds
  // without queuing anything. The alarms have the ids 1 and 2. A false last argument of ResetAlarm
  // shows as bit 0x40000 in the mask 0a000400.
  std::string records = "06000000";
  records +=
      "e03c0000 087500 1100000000000000" + kPlant + "07000000 087400" + kAreasAB + "12ac200000";
  records += "60340000 1200000000000000" + kPlant + "d0070000" + kAreasAB + "086400";
  records += "c6fc0800 1300000000000000 087500" + kPlant + "08000000 087400" + kAreasAB;
  records += "086400 087800 01000000" + self;
  records += "46140000 0100000000000000" + kPlant + "00000000 01000000 084100 02000000" + self;
  records += "0a000400 1400000000000000 01000000" + self;
  records += "0a000000 1600000000000000 02000000" + self;
  EXPECT_THAT(
      Flushes(),
      ElementsAre(Bytes("63 47 03000000 086700 71 02000000 0000" + Entry("3d", records)), "65"));
}

// Each call is followed by a flush of its own, so exactly one entry must come out. The two numbers
// before the tag travel in reverse: StartQueryAll with 1, 2 sends 2, then 1.
TEST_F(EventChannelTest, EventsObjectSendsEachRequestInItsForm) {
  const TestEvents events = OpenEvents();
  const std::string head = Id(events) + "07000000";
  // A filter that names no process is sent with flag 0x200 and the object's own process name, so
  // an empty filter doesn't mean every process.
  const std::string no_filter = "00020000" + kPlant;
  const EventFilter filter{0x3FE3, 1, 2, u"a", u"b", u"c", u"d", u"e", nullptr, u"g", u"h"};
  const std::array<std::uint64_t, 4> ids{5, 6, 0, 8};
  const std::array<std::uint64_t, 4> times{1, 2, 3, 4};
  const std::array<const char16_t*, 4> users{u"u", nullptr};
  const std::array<const char16_t*, 4> comments{u"", u"c"};
  // The second record has the bits for user and areas but neither value. It is accepted and sent
  // with an empty text, 0000, and an area count of zero.
  const std::array<EventRecord, 2> records{{
      {0x7FFF, 1, u"a", 2, 3, 4, u"b", u"c", 5, u"d", u"e", 2, kAreas.data(), u"f", u"g"},
      {.mask = 0x1080},
  }};

  struct Case {
    std::function<HRESULT()> call;
    std::string sent;
    HRESULT result = S_OK;
  };
  const Case cases[] = {
      {[&] { return events->StartQuery(1, 0xA, 0xB, &filter, 2, 3, 7); },
       Entry("3f", head +
                       "0a00000000000000 0b00000000000000 01000000 03000000 02000000 e33f0000"
                       "01000000 02000000 086100 086200 086300 086400 086500 0000 086700 086800")},
      {[&] { return events->StartQueryAll(&kNoFilter, 1, 2, 7); },
       Entry("41", head + "02000000 01000000" + no_filter)},
      {[&] { return events->StartQueryFrom(&kNoFilter, 0xA, 1, 2, 7); },
       Entry("5d", head + "0a00000000000000 02000000 01000000" + no_filter)},
      {[&] { return events->QueryAtTime(0xA, &kNoFilter, 7); },
       Entry("77", head + "0a00000000000000" + no_filter)},
      {[&] { return events->SendRequestU(7); }, Entry("55", head)},
      {[&] { return events->SendTextG(u"g"); }, Entry("47", "086700")},
      {[&] { return events->SendTextQ(u"q"); }, Entry("71", "087100")},
      {[&] { return events->DeleteEvents(7, 2, ids.data()); },
       Entry("9b", head + "02000000 0500000000000000 0600000000000000")},
      {[&] { return events->DeleteEvents(7, 0, nullptr); }, Entry("9b", head + "00000000")},
      {[&] { return events->WriteRecords(7, 2, records.data()); },
       Entry("9d", head +
                       "02000000 ff7f0000 0100000000000000 0200000000000000 0300000000000000"
                       "0400000000000000 086100 086200 086300 0200000000000000 086400 05000000"
                       "086500" +
                       kAreasAB + "086600 086700 80100000 0000 00000000")},
      {[&] { return events->LogSystemEvent(0xA, u"u", 2, kAreas.data(), 1000, u"p", u"d"); },
       Entry("3d",
             "01000000 e0341000 087500 0a00000000000000 087000 e8030000" + kAreasAB + "086400")},
      {[&] {
         // The arrays are checked as they are worked through. Entries 5 and 6 are already queued
         // when the call fails at the third, whose id is zero, so the error comes with two records
         // sent; the fourth is not reached. An empty comment counts as none, which is why the
         // first entry carries just its user.
         return events->Acknowledge(4, times.data(), ids.data(), users.data(), comments.data());
       },
       Entry("3d",
             "02000000 13010000 0500000000000000 0100000000000000 087500"
             "13020000 0600000000000000 0200000000000000 086300"),
       E_INVALIDARG},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(test.call(), test.result) << test.sent;
    Flush();
    EXPECT_THAT(Flushes(), ElementsAre(Bytes(test.sent)));
  }
}

TEST_F(EventChannelTest, BadArgumentsQueueNothing) {
  const TestEventLogger logger = OpenEventLogger();
  const TestEvents events = OpenEvents();
  const char16_t* const* areas = kAreas.data();
  const std::array<const char16_t*, 2> unnamed{u"A", u""};
  // Each euro sign takes two bytes, so one character more than half the limit is too long although
  // the character count is far below it.
  const std::u16string too_long(PackedString::kMaxLength / 2 + 1, u'\u20ac');
  const EventRecord no_areas{.mask = EventRecord::kAreas, .areaCount = 1};
  const std::uint64_t one = 1;
  std::uint32_t id = 0;
  ComPtr<IZeltoEventLogger> no_logger;
  ComPtr<IZeltoEvents> no_events;

  EXPECT_THAT((std::vector{
                  logger->SendTextG(nullptr),
                  logger->LogEvent(1, u"t", u"u", 2, areas, 0, u""),
                  logger->LogEvent(1, u"t", u"u", 0, areas, 0, u"d"),
                  logger->LogEvent(1, u"t", u"u", 2, nullptr, 0, u"d"),
                  logger->LogEvent(1, u"t", u"u", 2, unnamed.data(), 0, u"d"),
                  logger->SetAlarm(1, u"t", 2, unnamed.data(), u"d", u"u", u"x", 0, false, &id),
                  logger->SetAlarm(1, u"t", 2, areas, too_long.c_str(), u"u", u"x", 0, false, &id),
                  SetAlarm(logger, nullptr),
                  events->StartQuery(0, 0, 0, nullptr, 0, 0, 0),
                  events->Acknowledge(1, nullptr, &one, areas, areas),
                  events->Acknowledge(1, &one, nullptr, areas, areas),
                  events->Acknowledge(1, &one, &one, nullptr, areas),
                  events->Acknowledge(1, &one, &one, areas, nullptr),
                  events->DeleteEvents(0, 1, nullptr),
                  events->WriteRecords(0, 1, nullptr),
                  events->WriteRecords(0, 1, &no_areas),
                  events->LogSystemEvent(1, u"u", 2, areas, 1001, u"p", u"d"),
                  events->LogSystemEvent(1, u"u", 2, areas, 0, nullptr, u"d"),
                  events->LogSystemEvent(1, u"u", 2, areas, 0, u"p", u""),
                  events->LogSystemEvent(1, u"u", 2, nullptr, 0, u"p", u"d"),
                  NewZeltoEventLogger(0, u"", logger.receiver.get(), no_logger.Put()),
                  NewZeltoEventLogger(0, nullptr, logger.receiver.get(), no_logger.Put()),
                  NewZeltoEventLogger(0, u"n", nullptr, no_logger.Put()),
                  NewZeltoEvents(0, u"n", nullptr, no_events.Put()),
                  NewZeltoEvents(0, u"n", events.receiver.get(), nullptr),
                  NewZeltoEventsEx(0, u"n", events.receiver.get(), no_events.Put(), u"s", nullptr),
              }),
              testing::Each(E_INVALIDARG));

  // The flush holds only the logger's opening marker, so none of the refused calls left anything
  // behind. The first good alarm still gets id 1: refused ones use up no id.
  Flush();
  EXPECT_THAT(Flushes(), ElementsAre("63"));
  ASSERT_EQ(SetAlarm(logger, &id), S_OK);
  EXPECT_EQ(id, 1U);
}

// The loggers come first, in the order of their creation, then the events object, although it is
// older and was the first to send. Two loggers share one marker 63.
TEST_F(EventChannelTest, AllUsersShareOneRequestWhichIsRepeatedUntilItIsConfirmed) {
  const TestEvents events = OpenEvents();
  const TestEventLogger first = OpenEventLogger();
  const TestEventLogger second = OpenEventLogger();
  ASSERT_EQ(events->SendTextG(u"c"), S_OK);
  ASSERT_EQ(second->SendTextG(u"b"), S_OK);
  ASSERT_EQ(first->SendTextG(u"a"), S_OK);
  proxy_.ClearRules();
  // The first flush fails and the second repeats the same bytes. The "d" queued while the second
  // is being answered must not be dropped by its confirmation, so it goes out in the third. The
  // fourth pass has nothing to send, hence three flushes.
  proxy_.Fail(RequestCode::kFlushEvents, E_FAIL);
  proxy_.Answer(Match(RequestCode::kFlushEvents).Nth(2), [&](const Message& request) {
    EXPECT_EQ(first->SendTextG(u"d"), S_OK);  // Too late for this flush.
    return SuccessReply(request);
  });
  ConfirmFlushes();

  for (int pass = 0; pass < 4; ++pass) Flush();

  const std::string all = Bytes("63 47 03000000 086100 47 03000000 086200 47 03000000 086300");
  EXPECT_THAT(Flushes(), ElementsAre(all, all, Bytes("47 03000000 086400")));
}

TEST_F(EventChannelTest, RecordsAreSentAndCountedOneByOne) {
  const TestEventLogger logger = OpenEventLogger();
  const auto log = [&] { return logger->LogEvent(1, nullptr, nullptr, 2, kAreas.data(), 0, u"d"); };
  ASSERT_EQ(log(), S_OK);
  ASSERT_EQ(log(), S_OK);
  proxy_.ClearRules();
  // The third record arrives while the first two are in flight. The confirmation may remove just
  // those two, so the next flush carries a count of one.
  proxy_.Answer(Match(RequestCode::kFlushEvents).Nth(1), [&](const Message& request) {
    EXPECT_EQ(log(), S_OK);  // Too late for this flush.
    return SuccessReply(request);
  });
  ConfirmFlushes();
  Flush();
  Flush();

  const std::string record =
      "60340000 0100000000000000" + kPlant + "00000000" + kAreasAB + "086400";
  EXPECT_THAT(Flushes(), ElementsAre(Bytes("63" + Entry("3d", "02000000" + record + record)),
                                     Bytes(Entry("3d", "01000000" + record))));

  proxy_.BeginOutage();
  ASSERT_TRUE(logger.events().WaitFor(ConnectEvent::kDisconnected));
  // Without a connection the queue takes one record more than the setting: with 2500, the counts 0
  // to 2500 make 2501 calls, and the next is refused.
  for (std::uint32_t count = 0; count <= GetMaxQueueSize(); ++count) ASSERT_EQ(log(), S_OK);
  EXPECT_EQ(log(), ZELTO_E_QUEUE_FULL);
}

// Both objects queue before they know their resolved name. What goes out has "plant" throughout,
// even where the filter said "other"; only the process that LogSystemEvent was given, "p", stays.
TEST_F(EventChannelTest, RegistrationRenamesWhatIsQueued) {
  HoldRegistrations();
  const TestEventLogger logger = NewEventLogger();
  const TestEvents events = NewEvents();
  const EventFilter filter{.flags = 0x640, .user = u"u", .process = u"other", .tagName = u"t"};
  ASSERT_EQ(logger->LogEvent(1, nullptr, u"u", 2, kAreas.data(), 0, u"d"), S_OK);
  ASSERT_EQ(logger->LogEvent(3, nullptr, nullptr, 2, kAreas.data(), 0, u"e"), S_OK);
  ASSERT_EQ(events->LogSystemEvent(2, nullptr, 2, kAreas.data(), 0, u"p", u"d"), S_OK);
  ASSERT_EQ(events->StartQueryAll(&filter, 1, 2, 7), S_OK);
  ASSERT_TRUE(WaitUntil([&] {
    // Released on every poll, because the two registrations need not be held at the same moment.
    proxy_.ReleaseHeld();
    return logger.events().Count(ConnectEvent::kDataBaseOpen) > 0 &&
           events.events().Count(ConnectEvent::kDataBaseOpen) > 0;
  }));
  proxy_.ClearRules();
  ConfirmFlushes();
  Flush();

  const std::string query =
      Id(events) + "07000000 02000000 01000000 40060000 087500" + kPlant + "087400";
  std::string records = "03000000";
  records += "e0340000 087500 0100000000000000" + kPlant + "00000000" + kAreasAB + "086400";
  records += "60340000 0300000000000000" + kPlant + "00000000" + kAreasAB + "086500";
  records += "60341000 0200000000000000 087000 00000000" + kAreasAB + "086400";
  // The records of both users share one entry: the logger's two, then the system event, marked by
  // bit 0x100000 in 60341000.
  EXPECT_THAT(Flushes(), ElementsAre(Bytes("63" + Entry("41", query) + Entry("3d", records))));
}

// The text is queued before the database is open, and the object is released inside the very
// callback that announces it. The text must still leave in a flush.
TEST_F(EventChannelTest, ReleaseWhileBeingToldThatTheDatabaseIsOpenLosesNothing) {
  HoldRegistrations();
  TestEvents events = NewEvents();
  ASSERT_EQ(events->SendTextG(u"g"), S_OK);
  events.receiver->On(ConnectEvent::kDataBaseOpen, [&] { events.Release(); });
  ASSERT_TRUE(proxy_.WaitForHeld());
  proxy_.ReleaseHeld();

  ASSERT_TRUE(events.events().WaitFor(ConnectEvent::kDataBaseOpen));
  EXPECT_THAT(Flushes(), ElementsAre(Bytes("47 03000000 086700")));
}

TEST_F(EventChannelTest, QueueIsBoundedOnlyWithoutAConnection) {
  const TestEventLogger logger = OpenEventLogger();
  // The limit is checked so that one item more than the setting fits, 2501 with the default of
  // 2500.
  const std::uint32_t room = GetMaxQueueSize() + 1;
  // Stops at twice the room, so that a user without a bound doesn't loop for ever. A result of 2 *
  // room therefore means that no limit was met.
  const auto accepted = [room](const auto& user) {
    std::uint32_t count = 0;
    while (count < 2 * room && user->SendTextG(u"") == S_OK) ++count;
    return count;
  };
  std::uint32_t alarm = 0;
  ASSERT_EQ(SetAlarm(logger, &alarm), S_OK);
  EXPECT_EQ(accepted(logger), 2 * room);
  Flush();

  proxy_.BeginOutage();
  ASSERT_TRUE(logger.events().WaitFor(ConnectEvent::kDisconnected));
  EXPECT_EQ(accepted(logger), room);
  // The refused alarm has taken id 2 but is not set, so resetting it succeeds and needs no space.
  // Resetting alarm 1 does need a record and is refused, and the alarm must then stay set.
  std::uint32_t refused = 0;
  EXPECT_EQ(SetAlarm(logger, &refused), ZELTO_E_QUEUE_FULL);
  EXPECT_EQ(refused, 2U);
  EXPECT_EQ(logger->ResetAlarm(1, refused, true), S_OK);
  EXPECT_EQ(logger->ResetAlarm(1, alarm, true), ZELTO_E_QUEUE_FULL);

  // This one needs no registration, and joins the channel during the outage.
  const auto receiver = MakeCom<EventsReceiver>();
  ComPtr<IZeltoEvents> late;
  ASSERT_EQ(NewZeltoEventsEx(0, ProcessName().c_str(), receiver.get(), late.Put(),
                             proxy_.computer().c_str(), u"plant"),
            S_OK);
  ASSERT_TRUE(receiver->events().WaitFor(ConnectEvent::kDisconnected));
  // The late object gets the full room while the logger's queue is at its limit, so the bound
  // applies per user and not per channel.
  EXPECT_EQ(accepted(late), room);

  proxy_.ClearRequests();
  proxy_.EndOutage();
  ASSERT_TRUE(WaitUntil([&] {
    // Each poll provokes a flush. What has waited must still arrive in a single one.
    Flush();
    return logger.events().Count(ConnectEvent::kReconnected) == 1;
  }));
  // Opens with the marker 63 again after the outage, though it was already sent before, followed
  // by the empty texts of both users, room for each.
  std::string waited = "63";
  for (std::uint32_t item = 0; item < 2 * room; ++item) waited += "47 02000000 0000";
  // Compared with == inside EXPECT_TRUE, so a mismatch doesn't print thousands of entries.
  EXPECT_TRUE(Flushes() == std::vector{Bytes(waited)});

  // The alarm is still set, and an object without a resolved name asks for every process.
  ASSERT_EQ(logger->ResetAlarm(1, alarm, true), S_OK);
  ASSERT_EQ(late->QueryAtTime(0, &kNoFilter, 7), S_OK);
  Flush();
  // The record carries alarm id 1, so the refused reset during the outage didn't clear the alarm.
  // In the query before it, 082a00 is "*".
  const std::string reset = "01000000 0a000000 0100000000000000 01000000" + Id(logger);
  EXPECT_THAT(Flushes(),
              ElementsAre(testing::EndsWith(Bytes("00020000 082a00" + Entry("3d", reset)))));
}

// Two records: one with every field, and one with an empty user and no areas.
const std::string kTwoRecords =
    "02000000 03 ff7f0000 0100000000000000 0200000000000000 0300000000000000 0400000000000000"
    "0500000000000000 06000000 086100 086200 086300 086400 086500" +
    kAreasAB +
    "12ac200000 086700"
    "01 80100000 0000 00000000";

// A message has its code, a zero byte, the user's id and the tag, and then records for some codes.
// Codes 5f and 61 lead to the same answer, 3.
TEST_F(EventChannelTest, MessagesReachTheUserThatTheyName) {
  const TestEventLogger logger = OpenEventLogger();
  const TestEvents events = OpenEvents();
  const TestEvents other = OpenEvents();
  // The second record has an empty user and no areas on the wire. The receiver must get null
  // pointers for both, not an empty text or an empty array. Answers without records come through
  // here as well.
  events.receiver->on_data = [](std::span<const EventRecord> records) {
    if (records.empty()) return;
    EXPECT_EQ(records.back().user, nullptr);
    EXPECT_EQ(records.back().areas, nullptr);
  };
  // The first record carries the numbers 1 to 6 on the wire. The 2 has no place among the expected
  // values, which run 1, 5, 3, 4, 6.
  const ReceivedEvents two{{EventKind::kAlarmReset,
                            0x7FFF,
                            1,
                            5,
                            3,
                            4,
                            6,
                            u"a",
                            u"b",
                            u"c",
                            u"d",
                            u"e",
                            {u"A", u"B"},
                            u"\u20ac",
                            u"g"},
                           {.kind = EventKind::kEvent, .mask = 0x1080}};
  struct Case {
    std::string code;
    std::int32_t answer;
    bool has_records;
  };
  const Case cases[] = {{"5b", 1, true},  {"4f", 2, true}, {"5f", 3, true},  {"61", 3, true},
                        {"40", 4, false}, {"78", 5, true}, {"9c", 6, false}, {"9e", 7, false}};
  std::uint32_t tag = 0;
  for (const Case& test : cases) {
    // A new tag per case keeps an earlier answer from satisfying the wait; 5f and 61 could not be
    // told apart otherwise.
    Inject(test.code + "00" + Id(events) + U32(++tag) + (test.has_records ? kTwoRecords : ""));
    ASSERT_TRUE(events.receiver->WaitFor(tag, EventsAnswer{test.answer})) << test.code;
    EXPECT_EQ(events.receiver->Records(tag), test.has_records ? two : ReceivedEvents{});
    EXPECT_THAT(other.receiver->Answers(tag), IsEmpty());
  }

  Inject("59 00" + Id(logger) + U32(42));
  // The value for the logger has no wait of its own, so a later message on the same channel marks
  // the point where it must have arrived.
  AwaitDelivery(events);
  EXPECT_THAT(logger.receiver->values(), ElementsAre(42));
}

TEST_F(EventChannelTest, MalformedMessagesAreDroppedWhole) {
  const TestEventLogger logger = OpenEventLogger();
  const TestEvents events = OpenEvents();
  const std::string head = Id(events) + U32(0);
  for (const std::string& whole :
       {"5b 00" + head + kTwoRecords, "40 00" + head, "59 00" + Id(logger) + U32(1)}) {
    // Cuts each good message at every length from zero up to one byte short. A cut inside the
    // second record must not deliver the first.
    const std::vector<std::uint8_t> bytes = FromHex(whole);
    for (std::size_t size = 0; size < bytes.size(); ++size)
      Inject(Hex(ByteSpan(bytes).first(size)));
  }
  // These three claim far more than they hold: a record count of ffffffff with one record, an area
  // count of ffffffff with one area, and a text whose length field is ecffffff with two bytes
  // behind it.
  Inject("5b 00" + head + "ffffffff 01 00000000");
  Inject("5b 00" + head + "01000000 01 00100000 ffffffff 084100");
  Inject("5b 00" + head + "01000000 01 80000000 ecffffff 4100");
  // A second byte other than zero, a code that is a request and not an answer, and two good
  // messages sent to the wrong kind of user: a query answer to a logger and a value to an events
  // object.
  Inject("40 01" + head);
  Inject("41 00" + head);
  Inject("40 00" + Id(logger) + U32(0));
  Inject("59 00" + head);

  // That this answer still arrives shows that the bad messages didn't stop the channel. Its tag is
  // 999, so nothing may have come under tag 0.
  AwaitDelivery(events);
  EXPECT_THAT(events.receiver->Answers(0), IsEmpty());
  EXPECT_THAT(logger.receiver->values(), IsEmpty());
}

TEST_F(EventChannelTest, CallbacksMayLogAndRelease) {
  TestEventLogger logger = OpenEventLogger();
  TestEvents events = OpenEvents();
  TestEvents neighbour = OpenEvents();
  TestEvents watcher = OpenEvents();
  // Both messages are built up front, because Id needs objects that the callbacks will have
  // released.
  const std::string to_events = "40 00" + Id(events) + U32(1);
  const std::string to_logger = "59 00" + Id(logger) + U32(1);
  events.receiver->on_data = [&](auto /*records*/) {
    EXPECT_EQ(events->SendTextG(u"a"), S_OK);
    events.Release();
  };
  logger.receiver->on_value = [&] {
    EXPECT_EQ(logger->SendTextG(u"b"), S_OK);
    logger.Release();
  };
  // Each message is sent twice. The first releases its user, so the second finds nobody and must
  // be dropped; a second callback would use a released object.
  for (const std::string& message : {to_events, to_events, to_logger, to_logger}) Inject(message);
  AwaitDelivery(watcher);
  // Each release flushes what its callback has just queued, "a" and then "b", and the logger's
  // closing 65 follows. The opening 63 is missing since the first Inject consumed that flush.
  EXPECT_THAT(Flushes(),
              ElementsAre(Bytes("47 03000000 086100"), Bytes("47 03000000 086200"), "65"));

  // The users are told in the order of their creation, so the watcher is gone before its turn.
  neighbour.receiver->On(ConnectEvent::kDisconnected, [&] {
    watcher.Release();
    neighbour.Release();
  });
  proxy_.BeginOutage();
  ASSERT_TRUE(neighbour.events().WaitFor(ConnectEvent::kDisconnected));
  Stop();
  // Counted after Stop, so that a late call to the released watcher would still be noticed.
  EXPECT_EQ(watcher.events().Count(ConnectEvent::kDisconnected), 0U);
}

}  // namespace
}  // namespace jxhist::test
