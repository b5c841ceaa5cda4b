#pragma once

#include <chrono>

#include "harness/server_process.h"
#include "soak/ledger.h"
#include "soak/random.h"
#include "soak/watchdog.h"

namespace jxhist::soak {

struct RoundPlan {
  // Sets the names of its traces and tags apart.
  int number = 0;
  std::chrono::milliseconds length{0};
  bool has_long_freeze = false;
};

// Works on new traces and tags under faults, then releases everything, kills the server once more
// and audits what it has kept, which it enters in the ledger. The library is started, and has no
// objects before or afterwards.
void PlayRound(const RoundPlan& plan, test::ServerProcess& server, Watchdog& watchdog,
               Random random, Ledger& ledger);

}  // namespace jxhist::soak
