// Runs the library against a server that keeps failing, and checks that nothing it accepted is
// lost, that no call hangs and that the process does not grow. The seed fixes the faults and each
// actor's choices, but not how the threads interleave.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <random>
#include <string>

#include "harness/server_process.h"
#include "harness/settings.h"
#include "jxhist/library.h"
#include "soak/footprint.h"
#include "soak/ledger.h"
#include "soak/report.h"
#include "soak/round.h"
#include "soak/saboteur.h"
#include "support/temp_dir.h"
#include "traces/cache/page_cache.h"

namespace jxhist::soak {
namespace {

using std::chrono::milliseconds;

// A round's journals are in memory, so a longer run has more rounds.
constexpr milliseconds kLongestRound{20'000};
constexpr milliseconds kShortestRoundWithLongFreeze{15'000};
constexpr int kFewestRounds = 2;
// One round in so many has a long freeze.
constexpr int kLongFreezeCycle = 3;
// The allocator counts as in use what it keeps at hand for the library's four threads and this one.
constexpr std::size_t kThreadCaches = std::size_t{5} * 256 * 1024;

void ChooseSettings(Random& random) {
  test::WriteSettings({{"LogPeriod", 5 + random.Below(60)},
                       {"SlowLogPeriod", 1000},
                       {"MaxQueueSize", 20 + random.Magnitude(10)},
                       {"UseTwoBuffers", random.OneIn(5) ? 0 : 1}});
}

void PlayRounds(milliseconds length, test::ServerProcess& server, Watchdog& watchdog,
                Random& random) {
  const int rounds =
      std::max(kFewestRounds, static_cast<int>((length - milliseconds(1)) / kLongestRound) + 1);
  const milliseconds round_length = length / rounds;
  Footprint baseline = Footprint::Measure();
  // Until the clean-up the library may keep a full page cache.
  baseline.heap_bytes += PageCache::kHardLimit * CachedPageBytes() + kThreadCaches;
  Ledger ledger;
  for (int number = 1; number <= rounds && Total(Tally::kBreaches) == 0; ++number) {
    const bool has_long_freeze =
        round_length >= kShortestRoundWithLongFreeze && number % kLongFreezeCycle == 2;
    PlayRound({number, round_length, has_long_freeze}, server, watchdog, random.Fork(), ledger);
    ExpectNoGrowth("after round " + std::to_string(number), baseline);
  }
  // The last round's audit ran after its last fault, so one more strikes before the reading again.
  Saboteur saboteur(server, watchdog, random.Fork());
  saboteur.KillAndRestart();
  ledger.AuditAgain(saboteur.direct(), watchdog);
}

void Soak(Random random, milliseconds length) {
  const test::TempDir home;
  setenv("ZELTO_HOME", home.path().c_str(), 1);
  ChooseSettings(random);
  Watchdog watchdog;
  test::ServerProcess server(home.path() / "data");

  const Footprint before = Footprint::Measure();
  ZeltoTraceStartup();
  PlayRounds(length, server, watchdog, random);
  watchdog.Watch("ZeltoTraceCleanup", ZeltoTraceCleanup);
  ExpectNoGrowth("after the clean-up", before);

  watchdog.Watch("stopping the server", [&] {
    const int status = server.Stop(SIGTERM);
    if (status != 0) Breach("the server stopped with wait status ", status);
  });
  if (Total(Tally::kValuesStored) == 0 || Total(Tally::kEventsStored) == 0) {
    Breach("nothing was stored, so nothing was shown");
  }
}

}  // namespace
}  // namespace jxhist::soak

int main(int argc, char** argv) {
  using namespace jxhist::soak;

  std::uint64_t seed = std::random_device()();
  int seconds = 60;
  CLI::App app("Logs and reads while connections and the server fail, and checks what is stored.");
  app.add_option("--seed", seed, "Chooses the work and the faults; random if not given")
      ->type_name("N");
  app.add_option("--seconds", seconds, "How long the faults go on")
      ->type_name("S")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  std::cout << "seed " << seed << ", " << seconds << " s\n" << std::flush;
  try {
    Soak(Random(seed), std::chrono::seconds(seconds));
  } catch (const std::exception& error) {
    Breach(error.what());
  }
  PrintTotals();
  return Total(Tally::kBreaches) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
