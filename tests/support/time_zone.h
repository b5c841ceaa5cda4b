#pragma once

#include <cstdlib>
#include <ctime>

namespace jxhist::test {

// Puts the process into the zone of a POSIX TZ text, such as "EST5", until the end of the scope.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) { Set(zone); }
  ~ScopedTimeZone() { Set("UTC0"); }

  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  static void Set(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
};

}  // namespace jxhist::test
