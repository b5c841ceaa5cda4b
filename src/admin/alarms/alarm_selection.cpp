#include "admin/alarms/alarm_selection.h"

#include <array>

#include "connection/library_ref.h"
#include "connection/master_manager.h"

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

EventFilter ReadFilter(const TableFields& fields) {
  // A time is the one value that carries its bits unchanged, so the flags travel as one.
  EventFilter filter{.flags = static_cast<std::uint32_t>(fields.Time("Flags"))};
  if ((filter.flags & EventFilter::kPriority) != 0) {
    filter.minPriority = static_cast<std::uint32_t>(fields.Integer("MinPri"));
    filter.maxPriority = static_cast<std::uint32_t>(fields.Integer("MaxPri"));
  }
  for (const auto& [flag, name, pattern] : kPatternFields) {
    if ((filter.flags & flag) != 0) filter.*pattern = fields.TextOrEmpty(name);
  }
  return filter;
}

}  // namespace

AlarmSelection::AlarmSelection(const NamedTable& request)
    : fields_(request),
      start_(fields_.Time("StartTime")),
      end_(fields_.Time("EndTime")),
      filter_(ReadFilter(fields_)) {}

void AlarmSelection::CheckFilterTypes() const {
  if ((filter_.flags & EventFilter::kPriority) != 0) {
    for (const char* name : {"MinPri", "MaxPri"}) fields_.Number(name);
  }
  for (const PatternField& field : kPatternFields) {
    if ((filter_.flags & field.flag) != 0) fields_.Text(field.name);
  }
}

HRESULT AlarmSelection::StartQuery(IZeltoEvents& events) const {
  return events.StartQuery(0, start_, end_, &filter_, kBatchSize, kBatchSize, kQueryTag);
}

bool CanAwaitEvents() {
  const LibraryRef library;
  return !library.masters().IsOnConnectThread() && !library.masters().IsOnNotifyThread();
}

}  // namespace jxhist
