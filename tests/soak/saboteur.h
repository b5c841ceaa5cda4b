#pragma once

#include <chrono>
#include <initializer_list>

#include "harness/proxy.h"
#include "harness/server_process.h"
#include "soak/crew.h"
#include "soak/random.h"
#include "soak/route.h"
#include "soak/watchdog.h"

namespace jxhist::soak {

// Offers two routes to the server, and breaks them. One leads through a proxy that cuts it at
// chosen requests. The other is direct, because the proxy's heartbeats would hide a frozen server.
//
// Both are up whenever one of its calls returns, and the server was alive when it last looked. It
// looks after each fault.
class Saboteur {
 public:
  Saboteur(test::ServerProcess& server, Watchdog& watchdog, Random random);

  // The crew whose objects it holds the library to telling of each loss. Before the first fault.
  void set_crew(Crew& crew) { crew_ = &crew; }

  const Route& direct() const { return direct_; }
  const Route& proxied() const { return proxied_; }

  // One fault after another, with calm spells between them.
  void Rage(std::chrono::steady_clock::time_point until);
  void KillAndRestart();
  // Lasts until the library has given the server up.
  void FreezeBeyondTimeOut();

 private:
  void CutConnections();
  void CutAt(RequestCode request);
  void FreezeBriefly();
  void BreakRoutes();
  // Holds the library to telling the objects on the `lost` routes of the loss.
  void MendRoutes(std::initializer_list<Route*> lost = {});
  // The run cannot go on without its server, so if that has ended, this ends the process.
  void ExpectServerAlive() const;

  test::ServerProcess& server_;
  Watchdog& watchdog_;
  Crew* crew_ = nullptr;
  Random random_;
  test::Proxy proxy_{server_.port()};
  Route direct_{server_.computer()};
  Route proxied_{proxy_.computer()};
};

}  // namespace jxhist::soak
