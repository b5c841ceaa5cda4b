#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "soak/event_journal.h"
#include "soak/trace_journal.h"

namespace jxhist::soak {

// What a reader got from the whole of a trace or a tag, in brief. The same points, or records, in
// the same order give the same reading, and others almost surely another.
struct Reading {
  static Reading Of(std::span<const Point> points);
  static Reading Of(std::span<const Occurrence> occurrences);

  friend bool operator==(const Reading&, const Reading&) = default;

  std::size_t items = 0;
  std::uint64_t hash = 0;
};

// A breach unless the trace or tag `name` reads `now` as it read `first`; `items` names its items.
void ExpectReadAgain(std::u16string_view name, std::string_view items, const Reading& first,
                     const Reading& now);

}  // namespace jxhist::soak
