/*
 * Reads numbers and flags from one section of zelto.ini, with the constants below as defaults. The
 * queue size and the buffer mode are kept in local statics, while the periods and the diagnostics
 * flag are asked for anew each time.
 */
#include "connection/settings.h"

#include <string_view>

#include "platform/settings.h"

namespace jxhist {
namespace {

constexpr std::uint32_t kDefaultMaxQueueSize = 2500;
constexpr std::uint32_t kDefaultLogPeriodMs = 200;
constexpr std::uint32_t kDefaultSlowLogPeriodMs = 20'000;

std::uint32_t ReadNumber(std::string_view key, std::uint32_t default_value) {
  return GetPrivateProfileInt("Keldrin", key, default_value, "zelto.ini");
}

bool ReadFlag(std::string_view key, bool default_value) {
  // A value of 2 also counts as true; a missing key gives 1 or 0, as the default says.
  return ReadNumber(key, default_value ? 1 : 0) != 0;
}

}  // namespace

std::uint32_t GetMaxQueueSize() {
  // C++ initialises a local static once, even when several threads arrive together, so no lock is
  // needed.
  static const std::uint32_t size = ReadNumber("MaxQueueSize", kDefaultMaxQueueSize);
  return size;
}

bool GetUseTwoBuffers() {
  static const bool use = ReadFlag("UseTwoBuffers", /*default_value=*/true);
  return use;
}

std::chrono::milliseconds GetLogPeriod() {
  return std::chrono::milliseconds(ReadNumber("LogPeriod", kDefaultLogPeriodMs));
}

std::chrono::milliseconds GetSlowLogPeriod() {
  return std::chrono::milliseconds(ReadNumber("SlowLogPeriod", kDefaultSlowLogPeriodMs));
}

bool GetDiagnostics() { return ReadFlag("Diagnostics", /*default_value=*/false); }

}  // namespace jxhist
