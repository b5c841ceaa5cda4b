#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "server/events/event.h"
#include "values/byte_reader.h"

namespace keldrin {

// Says which events a query wants. In its patterns, which ignore case, * stands for any text and ?
// for one character.
class Filter {
 public:
  static Filter Read(jxhist::ByteReader& reader);

  bool Selects(const Event& event) const;

 private:
  // Without a value, it selects every text.
  using Pattern = std::optional<std::u16string>;

  bool SelectsClassOf(const Event& event) const;
  bool SelectsAnAreaOf(const Event& event) const;

  std::uint32_t flags_ = 0;
  std::uint32_t min_priority_ = 0;
  std::uint32_t max_priority_ = std::numeric_limits<std::uint32_t>::max();
  Pattern user_;
  Pattern ack_user_;
  Pattern ack_comment_;
  Pattern process_;
  Pattern tag_name_;
  Pattern area_;
  Pattern description_;
  Pattern extra_text_;
};

}  // namespace keldrin
