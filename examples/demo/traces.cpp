#include "traces.h"

#include <algorithm>
#include <bit>
#include <iomanip>
#include <iostream>
#include <map>
#include <ranges>
#include <stdexcept>
#include <utility>

#include "trace_reader.h"
#include "trace_writer.h"

namespace demo {
namespace {

using jxhist::Statistic;
using jxhist::VarData;

constexpr std::size_t kRawRows = 3;
constexpr Time kIntervals = 6;
constexpr int kTimeWidth = 19;
constexpr int kCellWidth = 13;

std::vector<Reading> Numbers(const std::vector<Point>& points) {
  std::vector<Reading> readings;
  Time previous = 0;
  for (const Point& point : points) {
    Reading reading{point.time};
    if (point.value.GetDouble(&reading.value)) {
      if (point.time < previous) {
        throw std::runtime_error("time goes back without a break at " + FormatTime(point.time));
      }
      readings.push_back(reading);
    }
    previous = point.time;
  }
  return readings;
}

// Where time went back, a query gives the stretches by their start times and not in the order they
// were logged. So the two sides are sorted, and then have to agree to the last bit.
void Compare(const std::string& name, std::vector<Reading> logged, std::vector<Reading> read) {
  const auto bits = [](const Reading& reading) {
    return std::pair(reading.time, std::bit_cast<std::uint64_t>(reading.value));
  };
  std::ranges::sort(logged, {}, bits);
  std::ranges::sort(read, {}, bits);
  const auto [wanted, got] = std::ranges::mismatch(logged, read, {}, bits, bits);
  if (wanted == logged.end() && got == read.end()) return;
  throw std::runtime_error(name + " differs from the input at " +
                           FormatTime(wanted != logged.end() ? wanted->time : got->time) + ": " +
                           std::to_string(logged.size()) + " values logged, " +
                           std::to_string(read.size()) + " read");
}

void PrintHeading(std::initializer_list<const char*> titles) {
  std::cout << "  " << std::left << std::setw(kTimeWidth) << "time (UTC)" << std::right;
  for (const char* title : titles) std::cout << std::setw(kCellWidth) << title;
  std::cout << '\n';
}

void PrintRow(Time time, std::initializer_list<VarData> cells) {
  std::cout << "  " << FormatTime(time);
  for (const VarData& cell : cells) {
    std::cout << std::setw(kCellWidth);
    if (double number = 0; cell.GetDouble(&number)) {
      std::cout << number;
    } else {
      std::cout << '-';
    }
  }
  std::cout << '\n';
}

void PrintRaw(const std::vector<Reading>& stored) {
  PrintHeading({"raw"});
  for (const Reading& reading : stored | std::views::take(kRawRows)) {
    PrintRow(reading.time, {VarData::FromDouble(reading.value)});
  }
}

// Divides the column's time into equal intervals, and prints a row for the end of each.
void PrintIntervals(const TraceReader& reader, const Column& column) {
  const auto [earliest, latest] = std::ranges::minmax(column.readings, {}, &Reading::time);
  const Time step = (latest.time - earliest.time) / kIntervals / kSecond * kSecond;
  if (step == 0) return;
  const Grid grid{earliest.time + step, earliest.time + kIntervals * step, step};

  std::map<Time, VarData> resampled;
  for (const Point& point : reader.Resampled(grid)) resampled[point.time] = point.value;
  PrintHeading({"resampled", "mean", "min", "max"});
  for (const auto& [time, statistics] : reader.Statistics(grid)) {
    PrintRow(time,
             {resampled[time], statistics.GetElement(Statistic::kMean),
              statistics.GetElement(Statistic::kMin), statistics.GetElement(Statistic::kMax)});
  }
}

// Returns the numbers that the trace held before.
std::vector<Reading> LogColumn(const Site& site, const std::string& name, const Column& column) {
  TraceWriter writer(site, name);
  std::vector<Reading> earlier = Numbers(TraceReader(site, name).Raw());
  for (const Reading& reading : column.readings) writer.Log(reading);
  return earlier;
}

void ShowTrace(const Site& site, const Column& column) {
  const std::string name = PlantName(column.name);
  std::vector<Reading> logged = LogColumn(site, name, column);
  const std::size_t earlier = logged.size();
  logged.insert(logged.end(), column.readings.begin(), column.readings.end());

  const TraceReader reader(site, name);
  const std::vector<Reading> stored = Numbers(reader.Raw());
  Compare(name, std::move(logged), stored);

  std::cout << '\n' << name << ": " << column.readings.size() << " values logged and read back";
  if (earlier != 0) std::cout << ", beside " << earlier << " from earlier runs";
  std::cout << '\n';
  PrintRaw(stored);
  PrintIntervals(reader, column);
}

}  // namespace

void ShowTraces(const Site& site, const PlantData& data) {
  for (const Column& column : data) ShowTrace(site, column);
}

}  // namespace demo
