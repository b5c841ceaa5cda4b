/*
 * Runs the scenarios under Google Benchmark and prints their figures as plain lines. The command
 * line fills Options, from which Run builds one Workload that all scenarios share. Each scenario
 * is registered as a benchmark whose body calls RunOnce, which measures in a child process and
 * hands the figures back as counters. FigureReporter then prints the counters, and an exception
 * that reaches main becomes a message and a failing exit code.
 */
#include <benchmark/benchmark.h>

#include <CLI/CLI.hpp>
#include <array>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <iomanip>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "scenarios.h"
#include "support/temp_dir.h"

namespace bench {
namespace {

struct Options {
  std::string csv;
  // A regular expression that matches every scenario name.
  std::string only = ".";
  int runs = 5;
  bool tiny = false;
};

struct Scenario {
  // The figures that it is run for.
  const char* name;
  Figures (*measure)(const Workload&);
};

// The --only pattern is matched against the whole name, so scan_growth selects MeasureScan and
// prints all of its figures. The size is explicit: an entry removed without lowering it would
// leave one with null pointers.
constexpr std::array<Scenario, 10> kScenarios = {{
    {"log_vs_sqlite", MeasureLogging},
    {"log_default_vs_sqlite scan_vs_sqlite", MeasurePlainLogging},
    {"warm_read_vs_sqlite", MeasureWarmRead},
    {"cold_page_vs_round_trip scan_growth_mib disk_vs_pages", MeasureScan},
    {"flush_vs_floor logger_kib", MeasureFlushPass},
    {"traces_10000_vs_1000", MeasureManyTraces},
    {"events_vs_sqlite", MeasureEvents},
    {"export_vs_plain_loop", MeasureExport},
    {"walkers_worst_pause_ms walkers_log_worst_ms", MeasureWalkers},
    {"reopen_vs_later scan_after_logging_vs_sqlite", MeasureReopen},
}};

// Prints a line `name value` for each figure of a scenario: the median, if it ran more than once.
class FigureReporter : public benchmark::BenchmarkReporter {
 public:
  // Returning true lets the benchmarks go on, here without printing a description of the machine.
  bool ReportContext(const Context& /*context*/) override { return true; }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With several repetitions, the single runs and the other aggregates arrive here too, and
      // only the median is wanted. A single repetition has no aggregates and is printed as it is.
      if (run.repetitions > 1 && run.aggregate_name != "median") continue;
      for (const auto& [name, counter] : run.counters) {
        // Large figures lose their decimals: 1234.56 prints as 1235, and 0.5 as 0.500.
        const int decimals = counter.value < kWholeFrom ? kDecimals : 0;
        std::cout << name << ' ' << std::fixed << std::setprecision(decimals) << counter.value
                  << '\n';
      }
      std::cout << '\n' << std::flush;
    }
  }

 private:
  static constexpr int kDecimals = 3;
  static constexpr double kWholeFrom = 1000;
};

Workload MakeWorkload(const Options& options) {
  Workload work{options.csv.empty() ? Series::RandomWalk() : Series::FromCsv(options.csv)};
  if (options.tiny) {
    // The division is between integers, so 1000 becomes 2 and a count below 500 becomes 0.
    constexpr std::size_t kDivisor = 500;
    for (std::size_t* count :
         {&work.logged_values, &work.cached_values, &work.scanned_values, &work.exported_values,
          &work.loggers, &work.events, &work.samples, &work.walk_ms}) {
      *count /= kDivisor;
    }
  }
  return work;
}

// Every run starts with the default settings, and has the same time zone and locale on any machine.
Figures RunOnce(const Scenario& scenario, const Workload& work) {
  const jxhist::test::TempDir home;
  // The environment must be set before the fork, because the child inherits it. The folder
  // outlives the child, as InFreshProcess returns only after the child has ended.
  setenv("ZELTO_HOME", home.path().c_str(), 1);
  setenv("LC_ALL", "C", 1);
  setenv("TZ", "UTC0", 1);
  tzset();
  return InFreshProcess([&] { return scenario.measure(work); });
}

void Run(const Options& options) {
  const Workload work = MakeWorkload(options);
  for (const Scenario& scenario : kScenarios) {
    // Captures the workload by reference, so the benchmarks must run before this function returns.
    const auto run = [&](benchmark::State& state) {
      while (state.KeepRunning()) {
        for (const auto& [name, value] : RunOnce(scenario, work)) state.counters[name] = value;
      }
    };
    benchmark::RegisterBenchmark(scenario.name, run)
        ->Iterations(1)
        ->Repetitions(options.tiny ? 1 : options.runs);
  }
  FigureReporter reporter;
  // The result is the number of benchmarks that matched, so 0 means that the pattern selected
  // none.
  if (benchmark::RunSpecifiedBenchmarks(&reporter, options.only) == 0) {
    throw std::invalid_argument("--only: no figure is named so");
  }
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  bench::Options options;
  CLI::App app("Measures the library, with keldrind on loopback, against yardsticks in process.");
  app.add_option("CSV", options.csv,
                 "A file as for the demo, whose first value column is logged again and again; "
                 "without it, a random walk is")
      ->type_name("FILE");
  app.add_option("--only", options.only, "Measure only the figures whose names match")
      ->type_name("REGEX");
  CLI::Option* const runs =
      app.add_option("--runs", options.runs, "How many runs each figure is the median of")
          ->check(CLI::PositiveNumber)
          ->capture_default_str();
  // A tiny run has exactly one repetition, so giving --runs as well is refused.
  app.add_flag("--tiny", options.tiny, "Run once on a tiny input, whose figures mean nothing")
      ->excludes(runs);
  // Returns from main by itself on --help or a bad argument.
  CLI11_PARSE(app, argc, argv);

  try {
    bench::Run(options);
    return EXIT_SUCCESS;
  } catch (const std::exception& error) {
    std::cerr << "bench: " << error.what() << '\n';
    return EXIT_FAILURE;
  }
}
