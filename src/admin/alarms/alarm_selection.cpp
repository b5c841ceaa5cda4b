#include "admin/alarms/alarm_selection.h"

#include <array>

namespace jxhist {
namespace {

constexpr std::uint32_t kBatchSize = 100;
constexpr std::uint32_t kQueryTag = 7;

struct PatternField {
  std::uint32_t flag;
  const char* name;
  const char16_t* EventFilter::* pattern;
};

constexpr auto kPatternFields = std::to_array<PatternField>({
    {EventFilter::kUser, "User", &EventFilter::user},
    {EventFilter::kAckUser, "AckUser", &EventFilter::ackUser},
    {EventFilter::kAckComment, "AckComment", &EventFilter::ackComment},
    {EventFilter::kProcess, "Process", &EventFilter::process},
    {EventFilter::kTagName, "Tagname", &EventFilter::tagName},
    {EventFilter::kArea, "Area", &EventFilter::area},
    {EventFilter::kDescription, "Description", &EventFilter::description},
});

// A time is the one value that carries 64 bits unchanged, so the flags travel as one too.
std::optional<std::uint64_t> ReadBits(const NamedTable& request, const char* name) {
  const VarData value = request.GetNamedValue(0, name);
  std::uint64_t bits = 0;
  if (value.GetTime(&bits) || value.tag() == VarTag::kEmpty) return bits;
  return std::nullopt;
}

std::uint32_t ReadPriority(const NamedTable& request, const char* name) {
  return static_cast<std::uint32_t>(request.GetNamedValue(0, name).ToI64());
}

}  // namespace

std::optional<AlarmSelection> AlarmSelection::Read(const NamedTable& request) {
  const auto start = ReadBits(request, "StartTime");
  const auto end = ReadBits(request, "EndTime");
  const auto flags = ReadBits(request, "Flags");
  if (!start || !end || !flags) return std::nullopt;

  AlarmSelection selection;
  selection.start_ = *start;
  selection.end_ = *end;
  selection.ReadFilter(request, static_cast<std::uint32_t>(*flags));
  return selection;
}

HRESULT AlarmSelection::StartQuery(IZeltoEvents& events) const {
  return events.StartQuery(0, start_, end_, &filter_, kBatchSize, kBatchSize, kQueryTag);
}

void AlarmSelection::ReadFilter(const NamedTable& request, std::uint32_t flags) {
  filter_.flags = flags;
  if ((flags & EventFilter::kPriority) != 0) {
    filter_.minPriority = ReadPriority(request, "MinPri");
    filter_.maxPriority = ReadPriority(request, "MaxPri");
  }
  for (const auto& [flag, name, pattern] : kPatternFields) {
    if ((flags & flag) == 0) continue;
    const VarData& value = patterns_.emplace_back(request.GetNamedValue(0, name));
    if (!value.GetUnicodeString(&(filter_.*pattern))) filter_.*pattern = u"";
  }
}

}  // namespace jxhist
