#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "soak/random.h"
#include "soak/watchdog.h"

namespace jxhist::soak {

class Crew;

// Uses one object of the library after another. It takes one turn at a time, on any thread.
class Actor {
 public:
  Actor(Crew& crew, std::string name, Random random)
      : crew_(crew), random_(random), name_(std::move(name)) {}
  virtual ~Actor() = default;

  Crew& crew() const { return crew_; }
  const std::string& name() const { return name_; }

 protected:
  // Makes a few calls, on a new object if it has none. It waits for no callback.
  virtual void Work() = 0;
  // Lets go of its object, if it has one.
  virtual void Release() = 0;
  // Whether the library has given every answer that it owes the object.
  virtual bool IsSettled() const = 0;

  Crew& crew_;
  Random random_;

 private:
  friend class Crew;

  const std::string name_;
  std::atomic<bool> busy_ = false;
};

// Gives the actors their turns, on threads of its own and inside the library's callbacks.
class Crew {
 public:
  explicit Crew(Watchdog& watchdog) : watchdog_(watchdog) {}

  // Only before Start.
  void Add(std::unique_ptr<Actor> actor) { actors_.push_back(std::move(actor)); }
  void Start(Random random);
  // Needs the connections up. Returns when the library has let go of every receiver.
  void Finish();

  // For a callback of `owner`'s object: may give it a turn, or another actor.
  void Meddle(Actor& owner);
  // While they are held, no actor lets go of its object.
  void HoldReleases(bool hold) { releases_held_ = hold; }
  void OnReceiverCreated() { ++receivers_; }
  void OnReceiverDestroyed() { --receivers_; }

 private:
  // False if the actor is in the middle of a turn. It releases its object once in `release_odds`.
  bool GiveTurn(Actor& actor, std::uint32_t release_odds);

  Watchdog& watchdog_;
  std::vector<std::unique_ptr<Actor>> actors_;
  std::atomic<std::size_t> callbacks_ = 0;
  std::atomic<std::size_t> receivers_ = 0;
  std::atomic<bool> releases_held_ = false;
  std::vector<std::jthread> workers_;
};

}  // namespace jxhist::soak
