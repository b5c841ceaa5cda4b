#pragma once

#include <functional>

namespace jxhist::test {

// Memory runs out for a moment: while this object lives, `length` allocations in a row fail, after
// `allowed` have worked. Both operator new and the malloc family count. There is one at a time.
class Shortage {
 public:
  enum class Victim { kThisThread, kOtherThreads };

  struct Plan {
    int allowed = 0;
    int length = 1;
  };

  Shortage(Victim victim, Plan plan);
  ~Shortage();

  Shortage(const Shortage&) = delete;
  Shortage& operator=(const Shortage&) = delete;

  // Whether an allocation has failed since the latest Shortage began.
  static bool HasStruck();
};

// Keeps this thread's allocations out of any Shortage, for the test's own code inside a callback.
class Spared {
 public:
  Spared();
  ~Spared();

  Spared(const Spared&) = delete;
  Spared& operator=(const Spared&) = delete;
};

// Runs `trial` with a plan for each allocation that it makes, until its Shortage comes too late to
// strike or the test has failed. Then again with shortages that last into the handling of the first
// failure.
void SweepAllocations(const std::function<void(Shortage::Plan)>& trial);

}  // namespace jxhist::test
