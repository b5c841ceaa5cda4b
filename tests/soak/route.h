#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "jxhist/com_ptr.h"
#include "jxhist/trace.h"
#include "soak/report.h"

namespace jxhist::soak {

inline constexpr const char16_t* kDatabase = u"soak";

// One address of the server. All objects that use it share one connection, and the route knows when
// that is certain to be up. Any thread may ask; only the saboteur's tells.
class Route {
 public:
  // It counts as broken until the first Mend.
  explicit Route(std::u16string computer);

  const char16_t* computer() const { return computer_.c_str(); }
  // \\computer\process
  std::u16string ProcessName() const;

  // Comes before anything that may end the connection.
  void Break();
  // Whether a request gets its answer.
  bool Probe() const;
  // Comes after the fault, until it returns true: the connection is back, and stays.
  bool Mend();

  bool IsUp() const { return IsUp(changes_); }

  // Releases the last reference to a logger. True if it is thereby abandoned, which alone lets it
  // lose what it had not sent: it had not been told that it is open, or the connection may have
  // been down at some moment of the call.
  template <typename Logger>
  bool ReleaseLogger(ComPtr<Logger>& logger, bool is_open) const {
    const std::uint64_t before = changes_;
    logger.Reset();
    const bool abandoned = !is_open || !IsUp(before) || changes_ != before;
    Count(abandoned ? Tally::kLoggersAbandoned : Tally::kLoggersReleased);
    return abandoned;
  }

 private:
  static bool IsUp(std::uint64_t changes) { return changes % 2 != 0; }

  const std::u16string computer_;
  ComPtr<IZeltoTrace> probe_;
  std::atomic<std::uint64_t> changes_ = 0;
};

}  // namespace jxhist::soak
