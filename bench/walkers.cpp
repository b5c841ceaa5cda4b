// The scenario in which threads of one process share a connection: several walk one trace while a
// blocking logger logs another.

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "client.h"
#include "demo/site.h"
#include "scenarios.h"

namespace bench {
namespace {

using namespace jxhist;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr std::size_t kWalkedTrace = 0;
constexpr std::size_t kLoggedTrace = 1;
constexpr int kWalkers = 4;
// A logger that waits for the server once 4 KiB are unsent, as one that must lose nothing would.
constexpr LoggerShape kSmallBlockingLogger{
    .time_type = 4, .stepped = true, .unsent_limit = 4096, .blocking = true};
// The logger's pace, which a plant's logger may well keep: a burst of values every millisecond.
constexpr std::size_t kLoggedPerBurst = 10;
constexpr std::chrono::milliseconds kBurstPeriod{1};

struct Walked {
  double worst_pause_ms = 0;
  std::size_t values = 0;
};

// Walks the whole trace again and again until `deadline`, and checks each value read. The pause
// between two values of one walk counts; the one before its first value does not.
Walked Walk(IZeltoTrace& trace, const Series& series, std::size_t count,
            Clock::time_point deadline) {
  Walked walked;
  while (Clock::now() < deadline) {
    ComPtr<IZeltoTraceQuery> query;
    demo::Check(trace.CreateQuery(0, 0, demo::kTimeoutMs, query.Put()), "creating a query");
    Series::Cursor expected(series);
    VarData value;
    Time time = 0;
    std::uint32_t quality = 0;
    std::uint16_t stepped = 0;
    std::optional<Clock::time_point> last;
    HRESULT result = S_OK;
    while (Succeeded(result = query->Next(&value, &time, &quality, &stepped))) {
      const Clock::time_point now = Clock::now();
      if (last)
        walked.worst_pause_ms = std::max(walked.worst_pause_ms, Milliseconds(now - *last).count());
      last = now;
      if (double number = 0; value.GetDouble(&number) && quality == 0) {
        expected.Expect(time, number);
        ++walked.values;
      }
      if (now >= deadline) return walked;
    }
    if (result != ZELTO_E_NO_MORE_DATA) demo::Check(result, "reading");
    expected.ExpectEnd(count);
  }
  return walked;
}

struct Logged {
  double worst_ms = 0;
  std::size_t values = 0;
};

// Logs at its pace until `deadline`, and returns once the server has every value. A logger that
// falls behind does not catch up afterwards, so the count shows what its waits cost it.
Logged LogAtPace(const Client& client, const Series& series, Clock::time_point deadline) {
  Logged logged;
  Series::Cursor cursor(series);
  {
    const Logger logger =
        client.NewLogger(kLoggedTrace, MakeCom<LoggerReceiver>(), kSmallBlockingLogger);
    logger.WaitUntilOpen();
    for (Clock::time_point burst = Clock::now(); Clock::now() < deadline; burst += kBurstPeriod) {
      std::this_thread::sleep_until(burst);
      for (std::size_t i = 0; i < kLoggedPerBurst; ++i) {
        const Clock::time_point start = Clock::now();
        logger.Log(cursor, 1);
        logged.worst_ms = std::max(logged.worst_ms, Milliseconds(Clock::now() - start).count());
      }
    }
  }
  logged.values = cursor.position();
  return logged;
}

Figures StoreForWalks(const Server& server, const Workload& work) {
  Client(server).Store(kWalkedTrace, work.series, work.logged_values);
  return {};
}

Figures WalkWhileLogging(const Server& server, const Workload& work) {
  const Client client(server);
  const auto reader = client.NewReader(kWalkedTrace);
  TraceInfo info{};
  demo::Check(reader->GetInfo(&info), "opening the trace");

  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(work.walk_ms);
  std::vector<std::future<Walked>> walkers;
  walkers.reserve(kWalkers);
  for (int i = 0; i < kWalkers; ++i) {
    walkers.push_back(std::async(std::launch::async, [&] {
      return Walk(*reader, work.series, work.logged_values, deadline);
    }));
  }
  const Logged logged = LogAtPace(client, work.series, deadline);
  Walked walked;
  for (std::future<Walked>& walker : walkers) {
    const Walked own = walker.get();
    walked.worst_pause_ms = std::max(walked.worst_pause_ms, own.worst_pause_ms);
    walked.values += own.values;
  }
  ReadAndCheck(*client.NewReader(kLoggedTrace), work.series, logged.values);

  const double seconds = static_cast<double>(work.walk_ms) / 1000;
  return {{"walkers_worst_pause_ms", walked.worst_pause_ms},
          {"walkers_log_worst_ms", logged.worst_ms},
          {"walkers_values_per_s", static_cast<double>(walked.values) / seconds},
          {"walkers_logged_values", static_cast<double>(logged.values)}};
}

}  // namespace

// The walkers' process starts cold, with nothing of the trace in its cache.
Figures MeasureWalkers(const Workload& work) {
  const Server server;
  InFreshProcess([&] { return StoreForWalks(server, work); });
  return InFreshProcess([&] { return WalkWhileLogging(server, work); });
}

}  // namespace bench
