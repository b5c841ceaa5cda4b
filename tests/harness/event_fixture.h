#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "harness/event_receivers.h"
#include "harness/library_fixture.h"
#include "harness/settings.h"
#include "jxhist/jxhist.h"

namespace jxhist::test {

using TestEventLogger = Reporting<IZeltoEventLoggerEx, EventLoggerCallback>;
using TestEvents = Reporting<IZeltoEventsEdit, EventsReceiver>;

// The whole library, which reaches a real server through a proxy. A process logs to the database of
// the same name.
class EventFixture : public LibraryFixture {
 protected:
  explicit EventFixture(std::initializer_list<std::pair<std::string_view, std::int64_t>> settings =
                            {{"LogPeriod", 5}}) {
    WriteSettings(settings);
    ZeltoTraceStartup();
  }

  // \\proxy\process
  std::u16string ProcessName(std::u16string_view process = kDatabase) const {
    return (u"\\\\" + proxy_.computer() + u'\\').append(process);
  }

  // These two return at once, while the object connects.

  TestEventLogger NewEventLogger(std::u16string_view process = kDatabase) const {
    auto callback = MakeCom<EventLoggerCallback>();
    ComPtr<IZeltoEventLogger> object;
    EXPECT_EQ(NewZeltoEventLogger(0, ProcessName(process).c_str(), callback.get(), object.Put()),
              S_OK);
    return {std::move(callback), object.As<IZeltoEventLoggerEx>()};
  }

  TestEvents NewEvents(std::u16string_view process = kDatabase) const {
    auto receiver = MakeCom<EventsReceiver>();
    ComPtr<IZeltoEvents> object;
    EXPECT_EQ(NewZeltoEvents(0, ProcessName(process).c_str(), receiver.get(), object.Put()), S_OK);
    return {std::move(receiver), object.As<IZeltoEventsEdit>()};
  }

  // These two wait for kDataBaseOpen.

  TestEventLogger OpenEventLogger(std::u16string_view process = kDatabase) const {
    TestEventLogger logger = NewEventLogger(process);
    EXPECT_TRUE(logger.events().WaitFor(ConnectEvent::kDataBaseOpen));
    return logger;
  }

  TestEvents OpenEvents(std::u16string_view process = kDatabase) const {
    TestEvents events = NewEvents(process);
    EXPECT_TRUE(events.events().WaitFor(ConnectEvent::kDataBaseOpen));
    return events;
  }

  // The whole answer to a StartQuery. It covers what the loggers of the same process have queued.
  ReceivedEvents Query(const TestEvents& events, const EventFilter& filter = {},
                       std::uint64_t start = 0, std::uint64_t end = 0) {
    constexpr std::uint32_t kBatchSize = 100;
    const std::uint32_t tag = ++last_tag_;
    EXPECT_EQ(events->StartQuery(0, start, end, &filter, kBatchSize, kBatchSize, tag), S_OK);
    EXPECT_TRUE(events.receiver->WaitFor(tag, EventsAnswer::kQueryEnded));
    return events.receiver->Records(tag);
  }

 private:
  // Above the tags that tests choose themselves.
  std::uint32_t last_tag_ = 1'000'000;
};

}  // namespace jxhist::test
