#pragma once

#include <cstddef>

#include "measure.h"
#include "series.h"

// A scenario measures the library and its yardstick once, against a server of its own, and gives
// their ratio with the absolute figures behind it. It throws if it reads what it did not write.
namespace bench {

struct Workload {
  Series series;
  std::size_t logged_values = 2'000'000;
  std::size_t cached_values = 1'000'000;
  std::size_t scanned_values = 20'000'000;
  std::size_t exported_values = 1'000'000;
  std::size_t loggers = 10'000;
  std::size_t events = 200'000;
  // The round trips, and the commits, whose mean is a yardstick.
  std::size_t samples = 10'000;
  // How long threads walk a trace side by side.
  std::size_t walk_ms = 15'000;
};

Figures MeasureLogging(const Workload& work);
Figures MeasurePlainLogging(const Workload& work);
Figures MeasureWarmRead(const Workload& work);
Figures MeasureScan(const Workload& work);
Figures MeasureFlushPass(const Workload& work);
Figures MeasureManyTraces(const Workload& work);
Figures MeasureEvents(const Workload& work);
Figures MeasureExport(const Workload& work);
Figures MeasureWalkers(const Workload& work);
Figures MeasureReopen(const Workload& work);

}  // namespace bench
