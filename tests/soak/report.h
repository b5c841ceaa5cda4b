#pragma once

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string_view>

#include "jxhist/result.h"

// What the run did and what it found. Any thread may add to it.
namespace jxhist::soak {

enum class Tally {
  kValuesAccepted,
  kValuesRefused,
  kValuesStored,
  kValuesExcused,
  kValuesLost,
  kBreaksFound,
  kEventsAccepted,
  kEventsRefused,
  kEventsStored,
  kEventsRepeated,
  kEventsExcused,
  kEventsLost,
  kLoggersReleased,
  kLoggersAbandoned,
  kQueries,
  kQueuedReads,
  kEventQueries,
  kTracesReadTwice,
  kTracesReadAgain,
  kTagsReadAgain,
  kCallbackTurns,
  kCutsBefore,
  kCutsAfter,
  kCutsAnywhere,
  kKills,
  kShortFreezes,
  kLongFreezes,
  kLossesHeard,
  kBreaches,
};

void Count(Tally tally, std::uint64_t amount = 1);
std::uint64_t Total(Tally tally);
void PrintTotals();

void ReportBreach(std::string_view text);

// Reports a broken promise in the words that `parts` make up.
void Breach(const auto&... parts) {
  std::ostringstream text;
  (text << ... << parts);
  ReportBreach(text.view());
}

// Whether `call` succeeded. A failure other than the `expected` ones is a breach.
bool Check(std::string_view call, HRESULT result, std::initializer_list<HRESULT> expected);
// For a call without which the run cannot go on. A failure ends the process.
void Require(std::string_view call, HRESULT result);
// Prints the totals and ends the process, with a core dump if they are enabled.
[[noreturn]] void GiveUp();

}  // namespace jxhist::soak
