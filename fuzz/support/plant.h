#pragma once

#include <cstdint>
#include <filesystem>

#include "fuzz/support/site.h"
#include "jxhist/jxhist.h"
#include "platform/system_time.h"

// A small database with every kind of value and event, from which the inputs of the client and of
// the server start.
namespace jxhist::fuzz {

inline constexpr const char16_t* kServer = u"srv";
inline constexpr const char16_t* kDatabase = u"plant";
inline constexpr const char16_t* kProcess = uR"(\\srv\plant)";
inline constexpr const char16_t* kNumbers = uR"(\\srv\plant\tank.level)";
inline constexpr const char16_t* kMixed = uR"(\\srv\plant\tank.notes)";
inline constexpr const char16_t* kBatches = uR"(\\srv\plant\_IDTraces\batches)";

inline constexpr std::uint64_t kSecond = kTicksPerSecond;
// The stored values lie between these two.
inline constexpr std::uint64_t kStart = 13'000'000'000 * kSecond;
inline constexpr std::uint64_t kEnd = kStart + 1000 * kSecond;

// Puts a copy of the database into a server's data folder. No Site may exist.
void CopyPlant(const std::filesystem::path& data_dir);

// Returns once the logger is connected, or has little hope of it.
ComPtr<IZeltoTraceLogger> OpenLogger(const Site& site, const char16_t* name, double quantum = 0);
// Each logs one value a second.
void LogNumbers(const Site& site, IZeltoTraceLogger& logger, std::uint64_t time, int count);
void LogMixed(const Site& site, IZeltoTraceLogger& logger, std::uint64_t time, std::size_t length);
// Logs an event and two alarms, and leaves the second alarm set.
ComPtr<IZeltoEventLogger> LogEvents(const Site& site, std::uint64_t time);

}  // namespace jxhist::fuzz
