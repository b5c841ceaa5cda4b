#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "jxhist/connect_event.h"
#include "jxhist/result.h"

namespace jxhist::soak {

// A moment in the run, later than every one given before it. Any thread.
std::uint64_t NextMoment();

// What one object has heard from the library of its connection: that it is open, lost, on its way
// again, or back.
// The library's threads tell it; any thread may ask.
class Hearing {
 public:
  explicit Hearing(std::string name, ConnectEvent open_event)
      : name_(std::move(name)), open_event_(open_event) {}

  const std::string& name() const { return name_; }
  // Whether the object was ever told that it is open.
  bool was_opened() const { return was_opened_; }
  // Whether the library last said that it works.
  bool is_connected() const { return connected_since_ != 0; }

  void Hear(ConnectEvent event, HRESULT result);
  // The object is about to be released, and may hear nothing more.
  void Retire() { is_retired_ = true; }
  bool is_retired() const { return is_retired_; }

  // False if the object was connected at `moment`, and has heard of no loss since.
  bool HeardOfLossSince(std::uint64_t moment) const;
  // Whether it was told since `moment` that it works again after a loss.
  bool HeardOfReturnSince(std::uint64_t moment) const { return returned_at_ > moment; }
  // What it heard last, and when, in words.
  std::string History() const;

 private:
  void BecomeConnected();

  const std::string name_;
  const ConnectEvent open_event_;
  std::atomic<bool> was_opened_ = false;
  std::atomic<bool> is_retired_ = false;
  // The moment of the event that made it connected after it was not, or 0 while it is not.
  std::atomic<std::uint64_t> connected_since_ = 0;
  std::atomic<std::uint64_t> lost_at_ = 0;
  std::atomic<std::uint64_t> returned_at_ = 0;
  std::atomic<ConnectEvent> last_event_ = ConnectEvent::kEventsRequested;
};

}  // namespace jxhist::soak
