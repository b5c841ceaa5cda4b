/*
 * Compares the rate of logging events through the library with that of inserting the same rows
 * into a local SQLite table. LogEvents and InsertEvents build their events from the same constants
 * and from TimeOf, and each returns the seconds it took. CheckEvents reads the logged events back
 * between the two timings, so a rate is reported only if the events arrived as sent.
 */
#include <stdexcept>
#include <vector>

#include "client.h"
#include "demo/event_reader.h"
#include "demo/site.h"
#include "scenarios.h"
#include "server/events/event_table.h"
#include "sqlite_yardsticks.h"

namespace bench {
namespace {

using namespace jxhist;
using demo::Check;

constexpr const char16_t* kTag = u"feed_flow";
constexpr const char16_t* kUser = u"operator";
constexpr const char16_t* kArea = u"boiler house";
constexpr const char16_t* kDescription = u"Feed pump started";
constexpr std::uint32_t kPriority = 100;

// Gives each index a time of its own, one second after the last: index 3 is kStart + 3 * kSecond.
// CheckEvents relies on this to recompute what was logged.
Time TimeOf(std::size_t index) { return Series::kStart + index * kSecond; }

class LoggerCallback
    : public demo::Receiver<IZeltoEventLoggerCallback, ConnectEvent::kDataBaseOpen> {
 public:
  void OnServerValue(std::uint32_t /*value*/) override {}
};

// The seconds from logging the first event until the last is acknowledged.
double LogEvents(IZeltoDirectEvents& database, std::size_t count) {
  const auto callback = MakeCom<LoggerCallback>();
  ComPtr<IZeltoEventLogger> logger;
  Check(database.OpenEventLogger(Client::kProcess, callback.get(), logger.Put()),
        "creating the event logger");
  Check(callback->WaitUntilOpen(), "opening the event logger");
  return SecondsOf([&] {
    for (std::size_t i = 0; i < count; ++i) {
      Check(logger->LogEvent(TimeOf(i), kTag, kUser, 1, &kArea, kPriority, kDescription),
            "logging an event");
    }
    // Releasing the logger inside the timed part makes the wait for the last acknowledgement
    // count.
    logger = nullptr;
  });
}

void CheckEvents(IZeltoDirectEvents& database, std::size_t count) {
  const std::vector stored = demo::EventReader(database, Client::kProcess).ReadAll();
  const std::string tag = demo::Narrow(kTag);
  const std::string text = demo::Narrow(kDescription);
  // The sizes are compared first, so the loop never indexes past the end of the stored events. It
  // stops at the first difference.
  bool same = stored.size() == count;
  for (std::size_t i = 0; same && i < count; ++i) {
    same = stored[i].time == TimeOf(i) && stored[i].tag == tag && stored[i].text == text;
  }
  if (!same) throw std::runtime_error("the events differ from those that were logged");
}

// The seconds that it takes to put the same rows straight into a table like the server's.
double InsertEvents(std::size_t count) {
  using keldrin::Event;
  // Declared before the store, so that the store is destroyed before its folder.
  const test::TempDir folder;
  keldrin::Store store(folder.path() / "yardstick.db");
  keldrin::CreateEventTable(store);
  // The mask names the fields that are filled in. One event serves for all rows, and only its time
  // changes.
  Event event{.mask = Event::kEventTime | Event::kPriority | Event::kUser | Event::kProcess |
                      Event::kTagName | Event::kAreas | Event::kDescription,
              .priority = kPriority,
              .user = kUser,
              .process = Client::kProcess,
              .tag_name = kTag,
              .areas = {kArea},
              .description = kDescription};
  return SecondsOf([&] {
    store.Run("BEGIN");
    for (std::size_t i = 0; i < count; ++i) {
      // Starts a new transaction before row kRowsPerTransaction and each multiple of it. Row 0 is
      // left out because the first BEGIN has just run, and the COMMIT after the loop ends the last
      // batch.
      if (i > 0 && i % kRowsPerTransaction == 0) store.RunScript("COMMIT; BEGIN");
      event.time = TimeOf(i);
      keldrin::AddEvent(store, event);
    }
    store.Run("COMMIT");
  });
}

}  // namespace

Figures MeasureEvents(const Workload& work) {
  const Server server;
  const Client client(server);
  const ComPtr<IZeltoDirectEvents> database = client.OpenEvents();
  const double library = PerSecond(work.events, LogEvents(*database, work.events));
  CheckEvents(*database, work.events);

  const double sqlite = PerSecond(work.events, InsertEvents(work.events));
  // A quotient of rates, so above 1 the library is faster: 50,000 against 100,000 events per
  // second gives 0.5.
  return {{"events_vs_sqlite", library / sqlite},
          {"events_per_s", library},
          {"events_sqlite_rows_per_s", sqlite}};
}

}  // namespace bench
