#include "admin/alarms/describe_archive.h"

#include <array>
#include <cstdint>

#include "jxhist/astring.h"
#include "values/display_format.h"
#include "values/text.h"
#include "values/time_conversion.h"

namespace jxhist {
namespace {

struct PatternPhrase {
  std::uint32_t flag;
  const char16_t* subject;
  const char16_t* EventFilter::* pattern;
};

constexpr auto kPatternPhrases = std::to_array<PatternPhrase>({
    {EventFilter::kUser, u"user", &EventFilter::user},
    {EventFilter::kAckUser, u"acknowledging user", &EventFilter::ackUser},
    {EventFilter::kAckComment, u"acknowledging comment", &EventFilter::ackComment},
    {EventFilter::kProcess, u"process name", &EventFilter::process},
    {EventFilter::kTagName, u"tag name", &EventFilter::tagName},
    {EventFilter::kArea, u"area", &EventFilter::area},
    {EventFilter::kDescription, u"description", &EventFilter::description},
});

std::u16string DescribeDatabase(const DatabaseAddress& address) {
  return address.server + u' ' + address.database;
}

std::u16string DescribeTime(std::uint64_t time, const char16_t* if_open) {
  if (time == 0) return if_open;
  AString text;
  FormatDisplayString(FileTimeToOleDate(time), kDisplayIsoDateTime, text);
  return FromUtf8(text);
}

const char16_t* DescribeKinds(std::uint32_t flags) {
  if ((flags & EventFilter::kEvents) != 0) return u"events";
  if ((flags & EventFilter::kAlarms) != 0) return u"alarms";
  if ((flags & EventFilter::kSystemEvents) != 0) return u"system events";
  return u"alarms and events";
}

std::u16string DescribeFilter(const EventFilter& filter) {
  std::u16string text = std::u16string(u" for all ") + DescribeKinds(filter.flags);
  if ((filter.flags & EventFilter::kPriority) != 0) {
    text += FromUtf8(" with a minimum priority of " + std::to_string(filter.minPriority) +
                     " and a maximum priority of " + std::to_string(filter.maxPriority));
  }
  for (const auto& [flag, subject, pattern] : kPatternPhrases) {
    if ((filter.flags & flag) == 0) continue;
    text.append(u" and the ").append(subject).append(u" matches ").append(View(filter.*pattern));
  }
  return text;
}

}  // namespace

std::u16string DescribeArchive(const DatabaseAddress& source, const DatabaseAddress& destination,
                               const AlarmSelection& selection, bool destructive) {
  return u"Archived alarms from " + DescribeDatabase(source) + u" to " +
         DescribeDatabase(destination) + u" from " +
         DescribeTime(selection.start(), u"the beginning of time") + u" until " +
         DescribeTime(selection.end(), u"the end of time") + DescribeFilter(selection.filter()) +
         (destructive ? u". The alarms on the source database were deleted." : u".");
}

}  // namespace jxhist
