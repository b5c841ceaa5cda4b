// A user who logs and then looks: a trace opened and read right after its logger was released.

#include <chrono>
#include <thread>

#include "client.h"
#include "scenarios.h"
#include "sqlite_yardsticks.h"

namespace bench {
namespace {

constexpr std::size_t kTrace = 0;
// Long after the server has dealt with the release.
constexpr std::chrono::seconds kLater{3};

struct Reading {
  double first_value_ms = 0;
  double seconds = 0;
};

// Creates a trace and reads all of it. Both are timed from the creation.
Reading ReadNewTrace(const Client& client, const Series& series, std::size_t count) {
  Reading reading;
  const auto start = std::chrono::steady_clock::now();
  reading.seconds = SecondsOf([&] {
    ReadAndCheck(*client.NewReader(kTrace), series, count, [&] {
      const std::chrono::duration<double, std::milli> waited =
          std::chrono::steady_clock::now() - start;
      reading.first_value_ms = waited.count();
    });
  });
  return reading;
}

}  // namespace

// The logger is made as the README makes one, and the reader is opened in the same process.
Figures MeasureReopen(const Workload& work) {
  const std::size_t count = work.logged_values;
  const Server server;
  const Client client(server);
  client.Store(kTrace, work.series, count, kPlainLogger);
  const Reading reopened = ReadNewTrace(client, work.series, count);
  std::this_thread::sleep_for(kLater);
  const Reading later = ReadNewTrace(client, work.series, count);

  SqliteYardstick table;
  table.Insert(work.series, count);
  const double sqlite =
      PerSecond(count, SecondsOf([&] { table.ReadAndCheck(work.series, count); }));
  const double library = PerSecond(count, reopened.seconds);
  return {{"reopen_vs_later", reopened.first_value_ms / later.first_value_ms},
          {"reopen_first_value_ms", reopened.first_value_ms},
          {"later_first_value_ms", later.first_value_ms},
          {"scan_after_logging_vs_sqlite", library / sqlite},
          {"scan_after_logging_values_per_s", library},
          {"scan_after_logging_sqlite_rows_per_s", sqlite}};
}

}  // namespace bench
