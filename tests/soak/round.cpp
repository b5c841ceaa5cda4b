/*
 * Plays one round: each trace and tag gets a journal, a writer and a reader, and all these actors
 * work in one crew while the saboteur brings on faults. Play finishes the crew before Audit
 * compares the journals with what the server gives back. The readings from that audit go to the
 * ledger, which outlives the round.
 */
#include "soak/round.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "soak/crew.h"
#include "soak/event_reader.h"
#include "soak/event_writer.h"
#include "soak/saboteur.h"
#include "soak/trace_reader.h"
#include "soak/trace_writer.h"

namespace jxhist::soak {
namespace {

// Every combination of the three traits, twice.
constexpr int kTraces = 16;
constexpr int kTags = 4;
constexpr double kQuantum = 0.25;

// The low three bits each switch one trait. Trace 5, binary 101, is stepped and has a quantum of
// 0.25 but no clock; trace 13 has the same low bits and so the same traits.
TraceTraits TraitsOf(int trace) {
  return {.stepped = (trace & 1) != 0,
          .has_clock = (trace & 2) != 0,
          .quantum = (trace & 4) != 0 ? kQuantum : 0};
}

class Round {
 public:
  Round(const RoundPlan& plan, test::ServerProcess& server, Watchdog& watchdog, Random random)
      : plan_(plan),
        watchdog_(watchdog),
        random_(random),
        saboteur_(server, watchdog, random_.Fork()) {
    // The crew is the last member to be constructed, so the saboteur can be given it only here,
    // not in the initializer list.
    saboteur_.set_crew(crew_);
    for (int trace = 0; trace < kTraces; ++trace) AddTrace(trace);
    for (int tag = 0; tag < kTags; ++tag) AddTag(tag);
  }

  void Play() {
    const auto start = std::chrono::steady_clock::now();
    crew_.Start(random_.Fork());
    if (plan_.has_long_freeze) {
      // Both deadlines count from `start`, so the freeze takes its time out of the round. In a
      // round of 20 s it comes after 2.5 s.
      saboteur_.Rage(start + plan_.length / 8);
      saboteur_.FreezeBeyondTimeOut();
    }
    saboteur_.Rage(start + plan_.length);
    crew_.Finish();
  }

  void Audit(Ledger& ledger) {
    // Killing the server before reading means that the audit finds only what outlasted the kill,
    // not what the server merely had in memory.
    saboteur_.KillAndRestart();
    for (TraceJournal& trace : traces_) {
      ledger.KeepTrace(trace.name(), AuditTrace(saboteur_.direct(), trace, watchdog_));
    }
    for (EventJournal& tag : tags_) {
      ledger.KeepTag(tag.name(), AuditEvents(saboteur_.direct(), tag, watchdog_));
    }
  }

 private:
  // A reader may take another route than its writer, and so hear of it through the server alone.
  const Route& RandomRoute() { return random_.OneIn(4) ? saboteur_.direct() : saboteur_.proxied(); }

  // Gives names such as round3_trace5. The round's number keeps one round's items apart from
  // another's, on the server and in the ledger.
  std::u16string Name(const std::string& kind, int index) const {
    const std::string name =
        "round" + std::to_string(plan_.number) + '_' + kind + std::to_string(index);
    return std::filesystem::path(name).u16string();
  }

  void AddTrace(int index) {
    const Route& route = RandomRoute();
    TraceJournal& journal =
        traces_.emplace_back(route.ProcessName() + u'\\' + Name("trace", index), TraitsOf(index));
    crew_.Add(NewTraceWriter(crew_, route, journal, random_.Fork()));
    // Drawn in a statement of its own, because C++ leaves the order of evaluating arguments open.
    // Beside Fork in one call, the seed would no longer fix which of them draws first from
    // random_.
    const Route& reader_route = RandomRoute();
    crew_.Add(NewTraceReader(crew_, reader_route, journal, random_.Fork()));
  }

  void AddTag(int index) {
    EventJournal& journal = tags_.emplace_back(Name("tag", index));
    const Route& route = RandomRoute();
    crew_.Add(NewEventWriter(crew_, route, journal, random_.Fork()));
    const Route& reader_route = RandomRoute();
    crew_.Add(NewEventReader(crew_, reader_route, journal, random_.Fork()));
  }

  const RoundPlan plan_;
  Watchdog& watchdog_;
  // Declared before saboteur_, whose initializer already draws from it.
  Random random_;
  Saboteur saboteur_;
  // Deques, because the actors are given references to the journals, and emplace_back on a deque
  // leaves references to earlier elements valid, where a vector might move them.
  std::deque<TraceJournal> traces_;
  std::deque<EventJournal> tags_;
  // Declared last and so destroyed first, while the journals and the saboteur's routes that its
  // actors were given still exist.
  Crew crew_{watchdog_};
};

}  // namespace

void PlayRound(const RoundPlan& plan, test::ServerProcess& server, Watchdog& watchdog,
               Random random, Ledger& ledger) {
  auto round = std::make_unique<Round>(plan, server, watchdog, random);
  round->Play();
  round->Audit(ledger);
  // The round is on the heap so that its destructor can run here, inside a watched call, and not
  // at the end of the scope.
  watchdog.Watch("closing the connections", [&] { round.reset(); });
}

}  // namespace jxhist::soak
