#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

// A time as the library counts it: in 100 ns since 1601-01-01 00:00 UTC.
using Time = std::uint64_t;
inline constexpr Time kSecond = 10'000'000;

// In whole seconds since 1970.
std::time_t ToUnixTime(Time time);

// Both use the form YYYY-MM-DD HH:MM:SS, in UTC.
std::optional<Time> ParseTime(std::string_view text);
std::string FormatTime(Time time);

struct Reading {
  Time time = 0;
  double value = 0;
};

// The readings of one instrument in the order they were taken, in which time may repeat or go back.
struct Column {
  std::string name;
  std::vector<Reading> readings;
};

using PlantData = std::vector<Column>;

// A day in the life of a small boiler house, the same at every call.
PlantData GeneratePlantData();

}  // namespace demo
