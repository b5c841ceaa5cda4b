#pragma once

#include <jxhist/jxhist.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plant_data.h"

namespace demo {

// An event, or one step in the life of an alarm.
struct Occurrence {
  std::uint64_t id = 0;
  jxhist::EventKind kind = jxhist::EventKind::kEvent;
  Time time = 0;
  std::string tag;
  // The description, or the comment of an acknowledgement.
  std::string text;
};

// Queries and acknowledges the events and alarms of a database.
class EventReader {
 public:
  EventReader(jxhist::IZeltoODBCEvents& database, const char16_t* name);
  ~EventReader();

  // All that is stored, in time order.
  std::vector<Occurrence> ReadAll() const;
  void Acknowledge(std::uint64_t id, Time time, const char16_t* user,
                   const char16_t* comment) const;

 private:
  class Collector;

  jxhist::ComPtr<Collector> collector_;
  jxhist::ComPtr<jxhist::IZeltoEvents> events_;
};

}  // namespace demo
