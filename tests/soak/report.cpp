/*
 * Keeps one process-wide counter for each Tally and prints them beside their labels. Breaches,
 * whether reported directly or found by Check, end in ReportBreach, which counts them all but
 * prints only the early ones. Require goes further and ends the process through GiveUp.
 */
#include "soak/report.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <string>

namespace jxhist::soak {
namespace {

// A label's index is the value of its Tally, so both lists must keep the same order. A label in
// the wrong place still compiles and puts a total beside the wrong words.
constexpr std::array kLabels = {
    "values accepted",
    "values refused",
    "values found stored once",
    "values missing, as an abandoned logger's last may be",
    "values missing that may not be",
    "breaks where a logger began, logged a marker or lost its server, and none elsewhere",
    "events accepted",
    "events refused",
    "events found stored",
    "events stored more than once",
    "events missing, as an abandoned logger's last may be",
    "events missing that may not be",
    "loggers released while connected",
    "loggers abandoned: released while not connected",
    "queries",
    "queued reads",
    "event queries",
    "traces read whole by a query and by their pages, alike",
    "traces read again after the last fault, as found after their round",
    "tags read again after the last fault, as found after their round",
    "turns taken inside callbacks",
    "cuts before a request",
    "cuts after a request",
    "cuts at any moment",
    "kills and restarts",
    "short freezes",
    "freezes beyond the time-out",
    "losses of a route that the library told every object of",
    "breaches",
};
// Holds only while kBreaches is the last Tally: its value is 28, and there are 29 labels.
static_assert(kLabels.size() == static_cast<std::size_t>(Tally::kBreaches) + 1);

constexpr int kTotalWidth = 12;
// One defect tends to bring many breaches, of which the first say the most.
constexpr std::uint64_t kBreachesShown = 20;

// Relaxed, so that counting does not order the threads and hide a race from the sanitizer.
std::array<std::atomic<std::uint64_t>, kLabels.size()> totals;

}  // namespace

void Count(Tally tally, std::uint64_t amount) {
  totals[static_cast<std::size_t>(tally)].fetch_add(amount, std::memory_order_relaxed);
}

std::uint64_t Total(Tally tally) {
  return totals[static_cast<std::size_t>(tally)].load(std::memory_order_relaxed);
}

void PrintTotals() {
  for (std::size_t index = 0; index < kLabels.size(); ++index) {
    std::cout << std::setw(kTotalWidth) << totals[index] << "  " << kLabels[index] << '\n';
  }
  std::cout << std::flush;
}

void ReportBreach(std::string_view text) {
  // The line is joined before it is written, so that it reaches the stream in one piece. The limit
  // is not exact, since threads that report at the same moment may read the same total.
  if (Total(Tally::kBreaches) < kBreachesShown) std::cerr << "BREACH: " + std::string(text) + '\n';
  Count(Tally::kBreaches);
}

bool Check(std::string_view call, HRESULT result, std::initializer_list<HRESULT> expected) {
  // Success codes pass whether or not they are listed; `expected` matters only for failures.
  if (Failed(result) && std::ranges::find(expected, result) == expected.end()) {
    Breach(call, " failed with 0x", std::hex, std::uppercase, result);
  }
  return Succeeded(result);
}

void Require(std::string_view call, HRESULT result) {
  // With nothing expected, any failure is counted as a breach first, and so shows in the totals
  // that GiveUp prints.
  if (!Check(call, result, {})) GiveUp();
}

void GiveUp() {
  // Must come first and flush, because abort runs no destructors and need not write out what
  // std::cout still holds.
  PrintTotals();
  std::abort();
}

}  // namespace jxhist::soak
