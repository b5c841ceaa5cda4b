// A user who logs and then looks: a trace opened and read right after its logger was released.

#include <chrono>
#include <stdexcept>
#include <thread>

#include "client.h"
#include "demo/site.h"
#include "scenarios.h"
#include "sqlite_yardsticks.h"

namespace bench {
namespace {

using namespace jxhist;

constexpr std::size_t kTrace = 0;
constexpr double kMillisecondsPerSecond = 1e3;
// Long after the server has dealt with the release.
constexpr std::chrono::seconds kLater{3};

// Reads the trace's first value, past the break with which it begins, and throws unless it is the
// series' first.
void ReadFirstValue(IZeltoTrace& trace, const Series& series) {
  ComPtr<IZeltoTraceQuery> query;
  demo::Check(trace.CreateQuery(0, 0, demo::kTimeoutMs, query.Put()), "creating a query");
  VarData value;
  Time time = 0;
  std::uint32_t quality = 0;
  std::uint16_t stepped = 0;
  do {
    demo::Check(query->Next(&value, &time, &quality, &stepped), "reading");
  } while (value.tag() == VarTag::kMarker);
  double number = 0;
  if (!value.GetDouble(&number)) throw std::runtime_error("the first value is not a number");
  Series::Cursor(series).Expect(time, number);
}

// Creates `reader`, and returns the milliseconds from then until it has given its first value.
double FirstValueMs(const Client& client, const Series& series, ComPtr<IZeltoTrace>& reader) {
  return kMillisecondsPerSecond * SecondsOf([&] {
           reader = client.NewReader(kTrace);
           ReadFirstValue(*reader, series);
         });
}

}  // namespace

// The logger is made as the README makes one, and the reader is opened in the same process.
Figures MeasureReopen(const Workload& work) {
  const std::size_t count = work.logged_values;
  const Server server;
  const Client client(server);
  client.Store(kTrace, work.series, count, kPlainLogger);

  ComPtr<IZeltoTrace> reader;
  double first_ms = 0;
  const double scan_s = SecondsOf([&] {
    first_ms = FirstValueMs(client, work.series, reader);
    ReadAndCheck(*reader, work.series, count);
  });
  reader.Reset();
  std::this_thread::sleep_for(kLater);
  const double later_ms = FirstValueMs(client, work.series, reader);
  reader.Reset();

  SqliteYardstick table;
  table.Insert(work.series, count);
  const double sqlite =
      PerSecond(count, SecondsOf([&] { table.ReadAndCheck(work.series, count); }));
  const double library = PerSecond(count, scan_s);
  return {{"reopen_vs_later", first_ms / later_ms},
          {"reopen_first_value_ms", first_ms},
          {"later_first_value_ms", later_ms},
          {"scan_after_logging_vs_sqlite", library / sqlite},
          {"scan_after_logging_values_per_s", library},
          {"scan_after_logging_sqlite_rows_per_s", sqlite}};
}

}  // namespace bench
