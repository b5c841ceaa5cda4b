/*
 * Decodes a query's filter from its payload and tests events against it. Reading takes a flag word
 * and then just the fields that the flags name, and leaves the rest at defaults that let
 * everything through. An event is selected if its class, its priority and its texts all pass,
 * where a text without a pattern passes unseen. Reading does not check for a short payload itself;
 * the flush reader does so once the entry is read.
 */
#include "server/events/filter.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "values/text.h"

namespace keldrin {
namespace {

// Three of these, kEvents, kAlarms and kSystemEvents, choose classes and bring no field with them.
enum Flag : std::uint32_t {
  kEvents = 0x1,
  kAlarms = 0x2,
  kPriority = 0x20,
  kUser = 0x40,
  kAckUser = 0x80,
  kAckComment = 0x100,
  kProcess = 0x200,
  kTagName = 0x400,
  kArea = 0x800,
  kDescription = 0x1000,
  kExtraText = 0x2000,
  kSystemEvents = 0x4000,
};

// The units that the first character of `text` takes.
std::size_t CharacterSize(std::u16string_view text) {
  return jxhist::IsHighSurrogate(text.front()) && text.size() > 1 ? 2 : 1;
}

// Only the last * is ever tried again, so no pattern takes exponential time.
bool MatchesWildcards(std::u16string_view pattern, std::u16string_view text) {
  std::optional<std::u16string_view> after_star;
  std::u16string_view not_taken_by_star;
  while (!text.empty()) {
    // Tested before the literal comparison, so a * in the pattern is a wildcard even where the
    // text has a * too.
    if (pattern.starts_with(u'*')) {
      pattern.remove_prefix(1);
      after_star = pattern;
      not_taken_by_star = text;
    } else if (pattern.starts_with(u'?')) {
      pattern.remove_prefix(1);
      text.remove_prefix(CharacterSize(text));
    } else if (!pattern.empty() && jxhist::ToLower(pattern[0]) == jxhist::ToLower(text[0])) {
      pattern.remove_prefix(1);
      text.remove_prefix(1);
    } else if (after_star) {
      // Lets the last * take one more character and starts again behind it. With a*bc and abbc,
      // the first try fails at the second b; the * then takes one b, and bc matches the rest.
      not_taken_by_star.remove_prefix(CharacterSize(not_taken_by_star));
      pattern = *after_star;
      text = not_taken_by_star;
    } else {
      return false;
    }
  }
  // The text is used up, so what is left of the pattern must match nothing: stars alone, or no
  // pattern at all.
  return pattern.find_first_not_of(u'*') == std::u16string_view::npos;
}

bool Matches(const std::optional<std::u16string>& pattern, std::u16string_view text) {
  // A pattern that is present but empty selects only an empty text.
  return !pattern || MatchesWildcards(*pattern, text);
}

}  // namespace

// u32 flags | the fields that they name
Filter Filter::Read(jxhist::ByteReader& reader) {
  Filter filter;
  filter.flags_ = reader.Read<std::uint32_t>();
  const auto has = [&](Flag flag) { return (filter.flags_ & flag) != 0; };
  // The fields have no labels, so they must be read in exactly this order. Both bounds are
  // inclusive.
  if (has(kPriority)) {
    filter.min_priority_ = reader.Read<std::uint32_t>();
    filter.max_priority_ = reader.Read<std::uint32_t>();
  }
  if (has(kUser)) filter.user_ = ReadText(reader);
  if (has(kAckUser)) filter.ack_user_ = ReadText(reader);
  if (has(kAckComment)) filter.ack_comment_ = ReadText(reader);
  if (has(kProcess)) filter.process_ = ReadText(reader);
  if (has(kTagName)) filter.tag_name_ = ReadText(reader);
  if (has(kArea)) filter.area_ = ReadText(reader);
  if (has(kDescription)) filter.description_ = ReadText(reader);
  if (has(kExtraText)) filter.extra_text_ = ReadText(reader);
  return filter;
}

bool Filter::Selects(const Event& event) const {
  return SelectsClassOf(event) && event.priority >= min_priority_ &&
         event.priority <= max_priority_ && Matches(user_, event.user) &&
         Matches(ack_user_, event.ack_user) && Matches(ack_comment_, event.ack_comment) &&
         Matches(process_, event.process) && Matches(tag_name_, event.tag_name) &&
         SelectsAnAreaOf(event) && Matches(description_, event.description) &&
         Matches(extra_text_, event.extra_text);
}

bool Filter::SelectsClassOf(const Event& event) const {
  std::uint32_t wanted = flags_ & (kEvents | kAlarms | kSystemEvents);
  // With no class flag set, as in flags 0x400, events and alarms are wanted but system events are
  // not.
  if (wanted == 0) wanted = kEvents | kAlarms;
  // Decided first, so a system event that is also an alarm counts as a system event only.
  if (event.Has(Event::kSystem)) return (wanted & kSystemEvents) != 0;
  return (wanted & (event.Has(Event::kAlarm) ? kAlarms : kEvents)) != 0;
}

bool Filter::SelectsAnAreaOf(const Event& event) const {
  // An event without areas is treated as having one empty area: * selects it, ? does not.
  if (event.areas.empty()) return Matches(area_, u"");
  return std::ranges::any_of(event.areas, [&](const auto& area) { return Matches(area_, area); });
}

}  // namespace keldrin
