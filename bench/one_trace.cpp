// The scenarios that write and read one long trace.

#include "client.h"
#include "demo/site.h"
#include "round_trip.h"
#include "scenarios.h"
#include "sqlite_yardsticks.h"

namespace bench {
namespace {

constexpr std::size_t kTrace = 0;

// The first reading fills the cache, and the second is timed.
double WarmReadsPerSecond(std::size_t count, const auto& read) {
  read();
  return PerSecond(count, SecondsOf(read));
}

Figures StoreForScan(const Server& server, const Workload& work) {
  const Client client(server);
  client.Store(kTrace, work.series, work.scanned_values);
  return {{"scan_pages", static_cast<double>(client.CountPages(kTrace))}};
}

Figures Scan(const Server& server, const Workload& work) {
  const Client client(server);
  const auto reader = client.NewReader(kTrace);
  const double kib_before = ResidentKib();
  const double seconds =
      SecondsOf([&] { ReadAndCheck(*reader, work.series, work.scanned_values); });
  return {{"scan_s", seconds}, {"scan_growth_mib", (PeakResidentKib() - kib_before) / kKibPerMib}};
}

// The writer and the reader each have a process of their own, so that the reader starts cold.
Figures StorePlainly(const Server& server, const Workload& work) {
  const std::size_t count = work.logged_values;
  const double seconds = Client(server).Store(kTrace, work.series, count, kPlainLogger);
  return {{"log_default_values_per_s", PerSecond(count, seconds)}};
}

Figures ScanPlainly(const Server& server, const Workload& work) {
  const Client client(server);
  const auto reader = client.NewReader(kTrace);
  // Only the query is timed, as only the logging is: the trace opens first.
  jxhist::TraceInfo info{};
  demo::Check(reader->GetInfo(&info), "opening the trace");
  const std::size_t count = work.logged_values;
  const double seconds = SecondsOf([&] { ReadAndCheck(*reader, work.series, count); });
  return {{"scan_values_per_s", PerSecond(count, seconds)}};
}

}  // namespace

Figures MeasureLogging(const Workload& work) {
  const std::size_t count = work.logged_values;
  const Server server;
  const Client client(server);
  const double library = PerSecond(count, client.Store(kTrace, work.series, count));
  ReadAndCheck(*client.NewReader(kTrace), work.series, count);

  SqliteYardstick table;
  const double sqlite = PerSecond(count, SecondsOf([&] { table.Insert(work.series, count); }));
  table.ReadAndCheck(work.series, count);
  return {{"log_vs_sqlite", library / sqlite},
          {"log_values_per_s", library},
          {"log_sqlite_rows_per_s", sqlite}};
}

Figures MeasureWarmRead(const Workload& work) {
  const std::size_t count = work.cached_values;
  const Server server;
  const Client client(server);
  client.Store(kTrace, work.series, count);
  const auto reader = client.NewReader(kTrace);
  const double library =
      WarmReadsPerSecond(count, [&] { ReadAndCheck(*reader, work.series, count); });

  SqliteYardstick table;
  table.Insert(work.series, count);
  const double sqlite = WarmReadsPerSecond(count, [&] { table.ReadAndCheck(work.series, count); });
  return {{"warm_read_vs_sqlite", library / sqlite},
          {"warm_read_values_per_s", library},
          {"warm_read_sqlite_rows_per_s", sqlite},
          {"warm_read_pages", static_cast<double>(client.CountPages(kTrace))}};
}

// The reader has a process of its own, so that it cannot grow into memory that the writer freed.
Figures MeasureScan(const Workload& work) {
  Server server;
  Figures figures = InFreshProcess([&] { return StoreForScan(server, work); });
  figures.merge(InFreshProcess([&] { return Scan(server, work); }));

  const double pages = figures.at("scan_pages");
  const double page = figures.at("scan_s") * kMicrosecondsPerSecond / pages;
  const double round_trip = RoundTripMicroseconds(work.samples);
  const auto file_bytes = static_cast<double>(server.StopAndMeasureFiles());
  figures.insert({{"cold_page_vs_round_trip", page / round_trip},
                  {"cold_page_us", page},
                  {"cold_page_round_trip_us", round_trip},
                  {"disk_vs_pages", file_bytes / (pages * kPageBytes)},
                  {"disk_file_bytes", file_bytes},
                  {"disk_page_bytes", pages * kPageBytes}});
  return figures;
}

// As an application that follows the README would: times at the finest resolution, so that the
// values are more than the page cache holds, and a logger without a limit.
Figures MeasurePlainLogging(const Workload& work) {
  const Server server;
  Figures figures = InFreshProcess([&] { return StorePlainly(server, work); });
  figures.merge(InFreshProcess([&] { return ScanPlainly(server, work); }));

  const std::size_t count = work.logged_values;
  SqliteYardstick table;
  const double inserts = PerSecond(count, SecondsOf([&] { table.Insert(work.series, count); }));
  const double scan = PerSecond(count, SecondsOf([&] { table.ReadAndCheck(work.series, count); }));
  figures.insert({{"log_default_vs_sqlite", figures.at("log_default_values_per_s") / inserts},
                  {"log_default_sqlite_rows_per_s", inserts},
                  {"scan_vs_sqlite", figures.at("scan_values_per_s") / scan},
                  {"scan_sqlite_rows_per_s", scan}});
  return figures;
}

}  // namespace bench
