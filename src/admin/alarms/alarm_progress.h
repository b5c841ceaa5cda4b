#pragma once

#include <chrono>
#include <cstdint>

// How the archiving and the export of alarms report their progress.

namespace jxhist {

// The longest time between two reports, and so the longest that a cancel goes unnoticed.
inline constexpr std::chrono::milliseconds kAlarmReportPeriod{1000};
// The amount of work is not known, so the reports count up to this again and again.
inline constexpr std::int64_t kAlarmProgressTotal = 100;

}  // namespace jxhist
