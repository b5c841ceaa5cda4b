#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>

#include "jxhist/com_ptr.h"
#include "jxhist/trace.h"
#include "platform/critical_section.h"
#include "soak/hearing.h"
#include "soak/report.h"

namespace jxhist::soak {

inline constexpr const char16_t* kDatabase = u"soak";

class ProbeReceiver;

// One address of the server. All objects that use it share one connection, and the route knows when
// that is certain to be up. It also knows what each of those objects has heard of the connection,
// and holds the library to telling them of each loss. Any thread may ask; only the saboteur's
// tells.
class Route {
 public:
  // It counts as broken until the first Mend.
  explicit Route(std::u16string computer);
  ~Route();

  const char16_t* computer() const { return computer_.c_str(); }
  // \\computer\process
  std::u16string ProcessName() const;

  // Comes before anything that may end the connection.
  void Break();
  // Comes just before each blow that ends the connection.
  void MarkBlow() { last_blow_ = NextMoment(); }
  // Whether a request gets its answer.
  bool Probe() const;
  // Comes after the fault, until it returns true: the connection is back, and stays.
  bool Mend();
  // Comes after the Mend of a fault that ended the connection, which began after `mending`: a
  // breach for each object that still lives, was connected at the last blow and has not been told
  // that the connection was lost.
  void ExpectLossHeard(std::uint64_t mending) const;

  bool IsUp() const { return IsUp(changes_); }

  // For the objects that use the route, from their creation to their destruction.
  void Enlist(const Hearing& hearing) const;
  void Dismiss(const Hearing& hearing) const;

  // Releases the last reference to a logger. True if it is thereby abandoned, which alone lets it
  // lose what it had not sent: it had not been told that it is open, or the connection may have
  // been down at some moment of the call.
  //
  // The library's word on the loss does not decide this, because it comes later than the loss:
  // a logger whose last send fails may be gone before its connection is reported lost. The saboteur
  // holds the library to that word instead, at the end of each fault, for every object that lives.
  template <typename Logger>
  bool ReleaseLogger(ComPtr<Logger>& logger, Hearing& hearing) const {
    const std::uint64_t before = changes_;
    const bool was_opened = hearing.was_opened();
    hearing.Retire();
    logger.Reset();
    const bool abandoned = !was_opened || !IsUp(before) || changes_ != before;
    Count(abandoned ? Tally::kLoggersAbandoned : Tally::kLoggersReleased);
    return abandoned;
  }

 private:
  static bool IsUp(std::uint64_t changes) { return changes % 2 != 0; }

  const std::u16string computer_;
  ComPtr<ProbeReceiver> probe_receiver_;
  ComPtr<IZeltoTrace> probe_;
  std::atomic<std::uint64_t> changes_ = 0;
  std::atomic<std::uint64_t> last_blow_ = 0;

  mutable CriticalSection lock_;
  mutable std::set<const Hearing*> hearings_ GUARDED_BY(lock_);
};

}  // namespace jxhist::soak
