#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace jxhist {

// A flag that threads wait for. A thread whose wait has ended may destroy the event at once, even
// if the call that set it has not yet returned.
class Event {
 public:
  enum class Mode {
    kAutoReset,    // one Set ends one wait, which clears the flag
    kManualReset,  // the flag stays set until Reset
  };

  explicit Event(Mode mode = Mode::kAutoReset, bool signalled = false)
      : mode_(mode), signalled_(signalled) {}

  void Set();
  void Reset();
  void Wait();
  // False if the time ran out first.
  bool WaitFor(std::chrono::milliseconds timeout);

 private:
  void Consume();

  const Mode mode_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_;
};

}  // namespace jxhist
