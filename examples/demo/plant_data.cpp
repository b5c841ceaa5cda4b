#include "plant_data.h"

#include <array>
#include <cmath>
#include <ctime>
#include <numbers>
#include <random>

namespace demo {
namespace {

constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S";
constexpr std::time_t kSecondsFrom1601To1970 = 11'644'473'600;
constexpr int kHour = 3600;
constexpr int kDay = 24 * kHour;

double Wave(int second, int period) { return std::sin(2 * std::numbers::pi * second / period); }

}  // namespace

std::time_t ToUnixTime(Time time) {
  return static_cast<std::time_t>(time / kSecond) - kSecondsFrom1601To1970;
}

std::optional<Time> ParseTime(std::string_view text) {
  std::tm fields{};
  if (strptime(std::string(text).c_str(), kTimeFormat, &fields) == nullptr) return std::nullopt;
  const std::time_t seconds = timegm(&fields) + kSecondsFrom1601To1970;
  if (seconds <= 0) return std::nullopt;
  // The C library lets pass trailing text and days such as the 30th of February.
  const Time time = static_cast<Time>(seconds) * kSecond;
  return FormatTime(time) == text ? std::optional(time) : std::nullopt;
}

std::string FormatTime(Time time) {
  const std::time_t seconds = ToUnixTime(time);
  std::tm fields{};
  gmtime_r(&seconds, &fields);
  std::array<char, 32> text{};
  return {text.data(), std::strftime(text.data(), text.size(), kTimeFormat, &fields)};
}

PlantData GeneratePlantData() {
  const Time midnight = ParseTime("2024-03-01 00:00:00").value();
  std::mt19937 random;
  std::normal_distribution noise;

  Column temperature{"boiler_temperature", {}};
  Column pressure{"steam_pressure", {}};
  Column flow{"feed_flow", {}};
  for (int second = 0; second <= kDay; ++second) {
    const Time time = midnight + static_cast<Time>(second) * kSecond;
    const double load = -Wave(second + 4 * kHour, kDay);
    const bool pumping = second % (3 * kHour) < 2 * kHour;
    temperature.readings.push_back({time, 180 + 12 * load + 0.3 * noise(random)});
    pressure.readings.push_back({time, 10 + 2 * load + 0.4 * Wave(second, 700)});
    flow.readings.push_back({time, pumping ? 42 + noise(random) : 0});
  }
  return {temperature, pressure, flow};
}

}  // namespace demo
