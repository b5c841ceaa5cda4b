#pragma once

#include <jxhist/jxhist.h>

#include <string>
#include <vector>

#include "plant_data.h"
#include "site.h"

namespace demo {

struct Point {
  Time time = 0;
  jxhist::VarData value;
};

// The times from `first` to `last`, `step` apart.
struct Grid {
  Time first = 0;
  Time last = 0;
  Time step = 0;
};

// Reads a trace in each of the three ways.
class TraceReader {
 public:
  TraceReader(const Site& site, const std::string& name);

  // All that is stored, breaks included.
  std::vector<Point> Raw() const;
  // The value at each time of the grid.
  std::vector<Point> Resampled(const Grid& grid) const;
  // A vector (see jxhist::Statistic) for the step that ends at each time of the grid.
  std::vector<Point> Statistics(const Grid& grid) const;

 private:
  jxhist::ComPtr<jxhist::IZeltoTraceExRs> trace_;
};

}  // namespace demo
