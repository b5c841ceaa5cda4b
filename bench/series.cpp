/*
 * Makes the values that the benchmarks log, from a random walk or a CSV file, and throws when a
 * cursor finds that what was read back differs.
 */
#include "series.h"

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>

#include "demo/csv.h"

namespace bench {
namespace {

constexpr std::size_t kWalkLength = 100'000;
constexpr double kWalkStart = 1000;

}  // namespace

void Series::Cursor::ExpectEnd(std::size_t count) const {
  if (position() == count) return;
  throw std::runtime_error(std::to_string(count) + " values were written, and " +
                           std::to_string(position()) + " were read");
}

// NaN never equals itself, so Expect comes here even for a NaN that was read back correctly.
void Series::Cursor::ThrowUnlessBothNan(Time time, double value) const {
  if (time == time_ && std::isnan(value) && std::isnan(this->value())) return;
  throw std::runtime_error("value " + std::to_string(position()) + " is not the one written");
}

Series Series::RandomWalk() {
  // The default seed makes the walk repeatable.
  std::mt19937 random;
  std::normal_distribution step;
  Series series;
  series.values_.resize(kWalkLength);
  double level = kWalkStart;
  // Steps of 0.5 and -0.2 would store 1000.5 and 1000.3.
  for (double& value : series.values_) value = level += step(random);
  return series;
}

Series Series::FromCsv(const std::filesystem::path& path) {
  const demo::PlantData data = demo::ReadCsv(path);
  Series series;
  // ReadCsv throws if there are no rows, so the cursor has a value to start on.
  for (const demo::Reading& reading : data.front().readings) {
    series.values_.push_back(reading.value);
  }
  return series;
}

}  // namespace bench
