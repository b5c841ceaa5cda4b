#include "events.h"

#include <algorithm>
#include <array>
#include <iomanip>
#include <iostream>
#include <new>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "event_reader.h"
#include "plant_data.h"
#include "receiver.h"

namespace demo {
namespace {

using namespace jxhist;

constexpr const char16_t* kProcess = uR"(\\plant\demo)";
constexpr const char16_t* kUser = u"operator";
constexpr const char16_t* kArea = u"boiler house";
constexpr std::uint32_t kEventPriority = 100;
constexpr std::uint32_t kAlarmPriority = 800;
constexpr int kKindWidth = 20;
constexpr int kTagWidth = 16;

using Story = std::array<Occurrence, 4>;

Story MakeStory() {
  const auto at = [](const std::string& time) { return ParseTime("2024-03-01 " + time).value(); };
  return {{
      {0, EventKind::kEvent, at("09:00:00"), "feed_flow", "Feed pump started"},
      {0, EventKind::kAlarmSet, at("09:12:30"), "steam_pressure", "Pressure above 12 bar"},
      {0, EventKind::kAlarmAcknowledged, at("09:13:05"), "steam_pressure", "Burner turned down"},
      {0, EventKind::kAlarmReset, at("09:20:00"), "steam_pressure", "Pressure above 12 bar"},
  }};
}

class LoggerCallback : public Receiver<IZeltoEventLoggerCallback, ConnectEvent::kDataBaseOpen> {
 public:
  void OnServerValue(std::uint32_t /*value*/) override {}
};

ComPtr<IZeltoDirectEvents> OpenDatabase(const Site& site) {
  ComPtr<IZeltoDirectSession> session;
  NewZeltoDirectSession(session.Put());
  if (!session) throw std::bad_alloc();
  ComPtr<IZeltoDirectEvents> database;
  Check(session->OpenEvents(site.server(), site.database(), database.Put()), "opening the session");
  return database;
}

ComPtr<IZeltoEventLogger> OpenLogger(IZeltoDirectEvents& database) {
  const auto callback = MakeCom<LoggerCallback>();
  ComPtr<IZeltoEventLogger> logger;
  Check(database.OpenEventLogger(kProcess, callback.get(), logger.Put()),
        "creating the event logger");
  Check(callback->WaitUntilOpen(), "opening the event logger");
  return logger;
}

// Ids rise, so this is the id of what was stored last.
std::uint64_t LastId(const std::vector<Occurrence>& stored) {
  return stored.empty() ? 0 : std::ranges::max(stored, {}, &Occurrence::id).id;
}

// Returns what the server has stored of it, without what earlier runs left.
std::vector<Occurrence> Play(const Story& story, IZeltoDirectEvents& database) {
  const auto& [event, set, acknowledged, reset] = story;
  const EventReader reader(database, kProcess);
  const std::uint64_t last_earlier = LastId(reader.ReadAll());
  const ComPtr<IZeltoEventLogger> logger = OpenLogger(database);

  Check(logger->LogEvent(event.time, Widen(event.tag).c_str(), kUser, 1, &kArea, kEventPriority,
                         Widen(event.text).c_str()),
        "logging the event");
  std::uint32_t alarm = 0;
  Check(logger->SetAlarm(set.time, Widen(set.tag).c_str(), 1, &kArea, Widen(set.text).c_str(),
                         /*user=*/nullptr, /*extra_text=*/nullptr, kAlarmPriority, /*flag=*/false,
                         &alarm),
        "setting the alarm");
  // Whoever acknowledges an alarm knows it by the server's id, and its logger by its own.
  reader.Acknowledge(LastId(reader.ReadAll()), acknowledged.time, kUser,
                     Widen(acknowledged.text).c_str());
  Check(logger->ResetAlarm(reset.time, alarm, /*flag=*/true), "resetting the alarm");

  std::vector<Occurrence> stored = reader.ReadAll();
  std::erase_if(stored, [&](const Occurrence& one) { return one.id <= last_earlier; });
  return stored;
}

const char* Describe(EventKind kind) {
  switch (kind) {
    case EventKind::kEvent:
      return "event";
    case EventKind::kAlarmSet:
      return "alarm set";
    case EventKind::kAlarmReset:
      return "alarm reset";
    case EventKind::kAlarmAcknowledged:
      return "alarm acknowledged";
  }
  return "?";
}

}  // namespace

void ShowEvents(const Site& site) {
  const Story story = MakeStory();
  const std::vector<Occurrence> stored = Play(story, *OpenDatabase(site));

  std::cout << '\n' << Narrow(kProcess) << ": an event and an alarm logged and read back\n";
  for (const Occurrence& one : stored) {
    std::cout << "  " << FormatTime(one.time) << "  " << std::left << std::setw(kKindWidth)
              << Describe(one.kind) << std::setw(kTagWidth) << one.tag << one.text << std::right
              << '\n';
  }
  const auto content = [](const Occurrence& one) {
    return std::tie(one.kind, one.time, one.tag, one.text);
  };
  if (!std::ranges::equal(story, stored, {}, content, content)) {
    throw std::runtime_error("the events differ from those that were logged");
  }
}

}  // namespace demo
