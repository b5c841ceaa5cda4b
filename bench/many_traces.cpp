// The scenarios with thousands of loggers.

#include <string>
#include <vector>

#include "client.h"
#include "harness/settings.h"
#include "pass_gate.h"
#include "round_trip.h"
#include "scenarios.h"
#include "sqlite_yardsticks.h"

namespace bench {
namespace {

constexpr std::size_t kManyOverFew = 10;
// One opens the page and sends the first value, and one finds nothing to send.
constexpr int kPassesUntilIdle = 2;

// Connects the loggers of the traces from 0 up to `count`.
void Connect(const Client& client, std::size_t count, std::vector<Logger>& loggers) {
  loggers.reserve(count);
  for (std::size_t trace = 0; trace < count; ++trace) loggers.push_back(client.NewLogger(trace));
  for (const Logger& logger : loggers) logger.WaitUntilOpen();
}

void LogOneValueToEach(const std::vector<Logger>& loggers, Series::Cursor& cursor) {
  for (const Logger& logger : loggers) {
    Series::Cursor own = cursor;
    logger.Log(own, 1);
  }
  cursor.Advance();
}

void CheckEach(const Client& client, std::size_t traces, const Series& series, std::size_t count) {
  for (std::size_t trace = 0; trace < traces; ++trace) {
    ReadAndCheck(*client.NewReader(trace), series, count);
  }
}

Figures RunFlushPass(const Workload& work) {
  const Server server;
  const Client client(server);
  std::vector<Logger> loggers;
  PassGate gate(client, /*trace=*/work.loggers, work.series);

  // An idle logger is one that has stored a value, and has had nothing to send in a pass since.
  const double kib_before = ResidentKib();
  Connect(client, work.loggers, loggers);
  Series::Cursor cursor(work.series);
  LogOneValueToEach(loggers, cursor);
  for (int pass = 0; pass < kPassesUntilIdle; ++pass) gate.RunPass();
  const double kib = ResidentKib() - kib_before;

  LogOneValueToEach(loggers, cursor);
  const double seconds = SecondsOf([&] { gate.RunPass(); });
  // The thread is still held, so what is found now was stored by the pass that was timed.
  CheckEach(client, work.loggers, work.series, cursor.position());
  return {{"flush_trace_us", MicrosecondsEach(work.loggers, seconds)},
          {"logger_kib", kib / static_cast<double>(work.loggers)},
          {"logger_total_mib", kib / kKibPerMib}};
}

Figures ConnectLogAndRelease(const std::string& prefix, std::size_t count, const Series& series) {
  const Server server;
  const Client client(server);
  // Creating the database takes the same time for any count, and would flatter the ratio.
  client.OpenEvents();

  std::vector<Logger> loggers;
  Series::Cursor cursor(series);
  const double connect = SecondsOf([&] { Connect(client, count, loggers); });
  const double log = SecondsOf([&] { LogOneValueToEach(loggers, cursor); });
  const double release = SecondsOf([&] { loggers.clear(); });
  CheckEach(client, count, series, cursor.position());
  return {{prefix + "_s", connect + log + release},
          {prefix + "_connect_s", connect},
          {prefix + "_release_s", release}};
}

}  // namespace

Figures MeasureFlushPass(const Workload& work) {
  // The one setting that any scenario changes: the sleep between two passes is not to be counted.
  jxhist::test::WriteSettings({{"LogPeriod", 1}});
  Figures figures = RunFlushPass(work);
  const double round_trip = RoundTripMicroseconds(work.samples);
  const double commit = SqliteYardstick().BlobCommitMicroseconds(work.samples);
  figures.insert({{"flush_vs_floor", figures.at("flush_trace_us") / (round_trip + commit)},
                  {"flush_round_trip_us", round_trip},
                  {"flush_blob_commit_us", commit}});
  return figures;
}

Figures MeasureManyTraces(const Workload& work) {
  const auto run = [&](const std::string& prefix, std::size_t count) {
    return InFreshProcess([&] { return ConnectLogAndRelease(prefix, count, work.series); });
  };
  Figures figures = run("traces_1000", work.loggers / kManyOverFew);
  figures.merge(run("traces_10000", work.loggers));
  figures["traces_10000_vs_1000"] = figures.at("traces_10000_s") / figures.at("traces_1000_s");
  return figures;
}

}  // namespace bench
