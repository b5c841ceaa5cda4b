#include "soak/crew.h"

#include <chrono>
#include <stop_token>

#include "soak/report.h"

namespace jxhist::soak {
namespace {

constexpr int kWorkers = 6;
constexpr std::chrono::milliseconds kWorkerRest{2};
constexpr std::uint32_t kWorkerReleaseOdds = 80;
constexpr std::uint32_t kCallbackReleaseOdds = 8;
// A turn causes callbacks, which take turns in which there are more.
constexpr int kMaxNesting = 2;
// Of so many callbacks, one gives its owner a turn and one another actor.
constexpr std::size_t kMeddlingCycle = 7;

}  // namespace

void Crew::Start(Random random) {
  for (int worker = 0; worker < kWorkers; ++worker) {
    workers_.emplace_back([this, choices = random.Fork()](const std::stop_token& stop) mutable {
      while (!stop.stop_requested()) {
        GiveTurn(*choices.Among(actors_), kWorkerReleaseOdds);
        std::this_thread::sleep_for(kWorkerRest);
      }
    });
  }
}

void Crew::Finish() {
  workers_.clear();
  // The actors stay busy from here on, which keeps the callbacks away from them.
  for (const auto& actor : actors_) {
    watchdog_.Await(actor->name_, [&] { return !actor->busy_.exchange(true); });
  }
  for (const auto& actor : actors_) {
    watchdog_.Await("an answer to the " + actor->name_, [&] { return actor->IsSettled(); });
    watchdog_.Watch(actor->name_, [&] { actor->Release(); });
  }
  watchdog_.Await("the release of the receivers", [this] { return receivers_ == 0; });
}

void Crew::Meddle(Actor& owner) {
  static thread_local int nesting = 0;
  const std::size_t callback = callbacks_.fetch_add(1, std::memory_order_relaxed);
  const std::size_t phase = callback % kMeddlingCycle;
  if (phase > 1 || nesting == kMaxNesting) return;
  Actor& actor = phase == 0 ? owner : *actors_[callback / kMeddlingCycle % actors_.size()];
  ++nesting;
  if (GiveTurn(actor, kCallbackReleaseOdds)) Count(Tally::kCallbackTurns);
  --nesting;
}

bool Crew::GiveTurn(Actor& actor, std::uint32_t release_odds) {
  if (actor.busy_.exchange(true)) return false;
  watchdog_.Watch(actor.name_, [&] {
    // Most objects live to hear their answers.
    const bool release = actor.random_.OneIn(release_odds) &&
                         (actor.IsSettled() || actor.random_.OneIn(8)) && !releases_held_;
    release ? actor.Release() : actor.Work();
  });
  actor.busy_ = false;
  return true;
}

}  // namespace jxhist::soak
