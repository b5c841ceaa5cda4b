// Sets an alarm, finds it, acknowledges it and resets it. Usage: alarms_example [HOST:PORT]
#include <jxhist/jxhist.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <semaphore>

using namespace jxhist;
using namespace std::chrono_literals;

constexpr auto kPatience = 5s;
constexpr const char16_t* kProcess = uR"(\\plant\boiler)";

std::uint64_t Now() {
  const auto unix_time = std::chrono::system_clock::now().time_since_epoch();
  return unix_time / 100ns + 11'644'473'600 * 10'000'000;  // 100 ns since 1601
}

// The library calls receivers on its own threads. These pass what they hear to the main thread.
template <typename Interface>
struct Receiver : Implements<Interface> {
  void OnNotify(ConnectEvent event, HRESULT result, std::uint32_t) override {
    if (event == ConnectEvent::kDataBaseOpen && Succeeded(result)) opened.release();
  }
  void OnValue(std::uint32_t) override {}
  std::counting_semaphore<> opened{0};
};

struct Boiler : Receiver<IZeltoEventLoggerCallback> {
  void OnServerValue(std::uint32_t /*alarm_id*/) override { acknowledged.release(); }
  std::counting_semaphore<> acknowledged{0};
};

struct ControlRoom : Receiver<IZeltoEventsReceiver> {
  void OnData(std::uint32_t, EventsAnswer, std::uint32_t count, const EventRecord* records,
              const EventKind*) override {
    if (count > 0) newest_alarm = records[count - 1].eventId;  // the records end with this call
    answered.release();
  }
  std::atomic<std::uint64_t> newest_alarm = 0;
  std::counting_semaphore<> answered{0};
};

// The operator's side: looks for the alarm that is set, and acknowledges it.
HRESULT AcknowledgeAlarm(IZeltoDirectEvents& database) {
  const auto room = MakeCom<ControlRoom>();
  ComPtr<IZeltoEvents> events;
  HRESULT result = database.OpenEvents(kProcess, room.get(), events.Put());
  if (Failed(result)) return result;
  if (!room->opened.try_acquire_for(kPatience)) return ZELTO_E_TIMEOUT;

  // Logging goes on in the background, so the first answer may come before the alarm is stored.
  const EventFilter filter{.flags = EventFilter::kAlarms | EventFilter::kTagName,
                           .tagName = u"pressure"};
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (room->newest_alarm == 0) {
    result = events->QueryAtTime(Now(), &filter, /*tag=*/0);
    if (Failed(result)) return result;
    if (!room->answered.try_acquire_until(deadline)) return ZELTO_E_TIMEOUT;
  }

  const std::uint64_t id = room->newest_alarm;
  const std::uint64_t time = Now();
  const char16_t* user = u"operator";
  const char16_t* comment = u"valve opened";
  std::cout << "found it as event " << id << '\n';
  return events->Acknowledge(1, &time, &id, &user, &comment);
}

// The plant's side: sets an alarm, and resets it once it has been acknowledged.
HRESULT RaiseAlarm(const char16_t* server) {
  ComPtr<IZeltoDirectSession> session;
  NewZeltoDirectSession(session.Put());
  if (!session) return E_OUTOFMEMORY;
  ComPtr<IZeltoDirectEvents> database;
  HRESULT result = session->OpenEvents(server, u"examples", database.Put());
  if (Failed(result)) return result;

  const auto boiler = MakeCom<Boiler>();
  ComPtr<IZeltoEventLogger> logger;
  result = database->OpenEventLogger(kProcess, boiler.get(), logger.Put());
  if (Failed(result)) return result;
  if (!boiler->opened.try_acquire_for(kPatience)) return ZELTO_E_TIMEOUT;

  const char16_t* area = u"boiler house";
  std::uint32_t alarm = 0;
  result = logger->SetAlarm(Now(), u"pressure", 1, &area, u"pressure too high", /*user=*/nullptr,
                            /*extra_text=*/nullptr, /*priority=*/500, /*flag=*/true, &alarm);
  if (Failed(result)) return result;
  std::cout << "alarm set\n";

  result = AcknowledgeAlarm(*database);
  if (Failed(result)) return result;
  if (!boiler->acknowledged.try_acquire_for(kPatience)) return ZELTO_E_TIMEOUT;
  std::cout << "alarm acknowledged\n";

  result = logger->ResetAlarm(Now(), alarm, /*flag=*/true);
  if (Failed(result)) return result;
  logger.Reset();  // returns when the server has the reset
  std::cout << "alarm reset\n";
  return S_OK;
}

int main(int argc, char** argv) {
  const std::filesystem::path server = argc > 1 ? argv[1] : ".";  // a path converts to UTF-16
  ZeltoTraceStartup();
  const HRESULT result = RaiseAlarm(server.u16string().c_str());
  ZeltoTraceCleanup();
  if (Succeeded(result)) return 0;
  std::cerr << "error 0x" << std::hex << result << "; is keldrind running at " << server << "?\n";
  return 1;
}
