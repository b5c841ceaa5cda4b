/*
 * Brings faults down on the connections between the library and a live server: cuts in the proxy,
 * kills, and freezes by signal. A fault that may end a connection keeps one order: Break on the
 * routes it touches, MarkBlow just before the blow, the blow itself, then MendRoutes, which waits
 * for both routes and has the lost ones check their objects. Break has to come first because
 * ReleaseLogger judges a release by the route's change count, and a loss before Break would look
 * like one on a sound connection.
 */
#include "soak/saboteur.h"

#include <sys/wait.h>

#include <array>
#include <csignal>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "harness/wait.h"
#include "soak/report.h"

namespace jxhist::soak {
namespace {

using std::chrono::milliseconds;
using std::this_thread::sleep_for;

constexpr milliseconds kLongestCalm{500};
constexpr milliseconds kLongestDowntime{400};
// Has to stay below the library's time-out, because FreezeBriefly does not mark the routes as
// broken.
constexpr milliseconds kLongestBriefFreeze{800};
constexpr milliseconds kLongestAmbush{400};

// The requests that carry data are listed more than once, to be hit more often.
constexpr std::array kWorkRequests = {
    RequestCode::kFlushPage, RequestCode::kFlushPage,           RequestCode::kFlushPage,
    RequestCode::kFlushPage, RequestCode::kFlushEvents,         RequestCode::kFlushEvents,
    RequestCode::kGetPage,   RequestCode::kOpenTraces,          RequestCode::kReleaseWriter,
    RequestCode::kSetInfo,   RequestCode::kGetFirstLoggingPage, RequestCode::kEnumerateMetablocks,
};
constexpr std::array kRecoveryRequests = {
    RequestCode::kOpenDataBase,
    RequestCode::kOpenTrace,
    RequestCode::kRequestWritePermissions,
    RequestCode::kGetFirstLoggingPage,
    RequestCode::kFlushPage,
};

std::string DescribeEnd(int status) {
  std::ostringstream text;
  if (WIFSIGNALED(status)) {
    // Null for a number without a name, which must not be streamed. A killed server gives "ended
    // by signal 9 (SIGKILL)".
    const char* const name = sigabbrev_np(WTERMSIG(status));
    text << "ended by signal " << WTERMSIG(status) << " (SIG" << (name != nullptr ? name : "?")
         << ')';
  } else {
    text << "exited with status " << WEXITSTATUS(status);
  }
  return text.str();
}

}  // namespace

// Both routes start out broken, so this first MendRoutes brings them up. Nothing has been lost and
// no crew is set yet, so it only waits.
Saboteur::Saboteur(test::ServerProcess& server, Watchdog& watchdog, Random random)
    : server_(server), watchdog_(watchdog), random_(random) {
  proxy_.StopRecording();
  MendRoutes();
}

void Saboteur::Rage(std::chrono::steady_clock::time_point until) {
  while (std::chrono::steady_clock::now() < until) {
    sleep_for(random_.Within(kLongestCalm));
    // If OneIn(n) holds once in n draws, cuts make up 3/4 of the faults, and kills and brief
    // freezes 1/8 each.
    if (!random_.OneIn(4)) {
      CutConnections();
    } else if (random_.OneIn(2)) {
      KillAndRestart();
    } else {
      FreezeBriefly();
    }
  }
}

void Saboteur::CutConnections() {
  proxied_.Break();
  CutAt(random_.Among(kWorkRequests));
  while (random_.OneIn(3)) CutAt(random_.Among(kRecoveryRequests));
  MendRoutes({&proxied_});
}

void Saboteur::CutAt(RequestCode request) {
  // Read before the rule is set, so that a cut that strikes at once still counts as a new one.
  const std::size_t earlier_cuts = proxy_.CutCount();
  const bool before = random_.OneIn(2);
  proxied_.MarkBlow();
  before ? proxy_.CutBefore(request) : proxy_.CutAfter(request);
  // If no such request passes in time, CutAll below ends the connections all the same, and the
  // tally records a cut at no chosen request.
  if (test::WaitUntil([&] { return proxy_.CutCount() > earlier_cuts; }, kLongestAmbush)) {
    Count(before ? Tally::kCutsBefore : Tally::kCutsAfter);
  } else {
    Count(Tally::kCutsAnywhere);
  }
  // No cut may be left to strike when the route counts as up again.
  proxy_.ClearRules();
  proxied_.MarkBlow();
  proxy_.CutAll();
}

void Saboteur::KillAndRestart() {
  // Without this look, an earlier death of the server would be taken for the result of this kill.
  ExpectServerAlive();
  BreakRoutes();
  direct_.MarkBlow();
  proxied_.MarkBlow();
  const int status = server_.Stop(SIGKILL);
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
    Breach("the server was to be killed, but it ", DescribeEnd(status));
  }
  Count(Tally::kKills);
  sleep_for(random_.Within(kLongestDowntime));
  server_.Start();
  MendRoutes({&direct_, &proxied_});
}

// The connections last through it, so it excuses no loss.
void Saboteur::FreezeBriefly() {
  server_.Signal(SIGSTOP);
  Count(Tally::kShortFreezes);
  sleep_for(random_.Within(kLongestBriefFreeze));
  server_.Signal(SIGCONT);
  // A signal that reached the stopped server has taken effect before it answers again.
  watchdog_.Await("an answer from the thawed server", [this] {
    ExpectServerAlive();
    return direct_.Probe();
  });
}

void Saboteur::FreezeBeyondTimeOut() {
  BreakRoutes();
  direct_.MarkBlow();
  server_.Signal(SIGSTOP);
  Count(Tally::kLongFreezes);
  // The freeze has to hold until a direct request fails; thawed sooner, the server could answer,
  // and there would be no loss to hear of.
  watchdog_.Await("a request to a frozen server", [this] { return !direct_.Probe(); });
  sleep_for(random_.Within(kLongestBriefFreeze));
  // The proxy's own time-out may be about to strike.
  proxied_.MarkBlow();
  proxy_.CutAll();
  server_.Signal(SIGCONT);
  MendRoutes({&direct_, &proxied_});
}

void Saboteur::BreakRoutes() {
  direct_.Break();
  proxied_.Break();
}

void Saboteur::MendRoutes(std::initializer_list<Route*> lost) {
  // Taken before the first Mend, because the probe may hear of its return while Mend is still
  // asking, and ExpectLossHeard counts only what was heard since this moment.
  const std::uint64_t mending = NextMoment();
  watchdog_.Await("reconnecting", [this] {
    ExpectServerAlive();
    // Mend returns true without a request on a route that is already up, so a retry asks only for
    // what is still down, the direct route first.
    return direct_.Mend() && proxied_.Mend();
  });
  // An object that is let go of hears nothing more, so none is while the word of the loss comes.
  if (crew_ != nullptr) crew_->HoldReleases(true);
  for (const Route* route : lost) route->ExpectLossHeard(mending);
  if (crew_ != nullptr) crew_->HoldReleases(false);
}

void Saboteur::ExpectServerAlive() const {
  if (const std::optional<int> status = server_.EndStatus()) {
    Breach("the server ", DescribeEnd(*status), ", which no fault of the soak's does");
    GiveUp();
  }
}

}  // namespace jxhist::soak
