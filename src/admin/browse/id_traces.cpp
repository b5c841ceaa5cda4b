#include "admin/browse/id_traces.h"

#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "admin/browse/id_trace_record.h"
#include "admin/editor/session_trace.h"
#include "values/exception.h"
#include "values/local_date_time.h"
#include "values/text.h"
#include "values/trace_name.h"
#include "vq/rpx/osdep/text_conversion.h"

namespace jxhist {
namespace {

constexpr char kPlace[] = "Retrieve Traces ID";
constexpr std::uint32_t kSecondDecimals = 3;

IDTraceMap CollectIds(Editor& editor, const std::u16string& name) {
  const auto database = OpenHistorical(editor, kPlace);
  SessionTrace trace(*database, name, editor.progress());
  const HRESULT result = trace.Query({});
  if (result == E_ABORT) {
    // A cancel that has ended the wait is spent. Any other is left for an operation that heeds it.
    const CancelScope spent(editor.progress());
  }
  if (Failed(result)) throw Exception(kPlace, result);

  IDTraceMap ids;
  for (SessionTrace::Point point; trace.Next(point);) ReadIDTraces(point.value, point.time, ids);
  return ids;
}

std::u16string IdText(std::uint64_t id) {
  std::array<char, 2 * sizeof id + 1> digits{};
  std::snprintf(digits.data(), digits.size(), "%016" PRIX64, id);
  return FromUtf8(digits.data());
}

std::u16string TimeText(const SecondsFraction& time) {
  AString text;
  FormatLocalDateTime(text, time, nullptr, nullptr, kSecondDecimals, /*time_first=*/false);
  return vq::rpx::osdep::AnsiToWide(text.c_str());
}

// \\computer\process
std::u16string ProcessOf(const std::u16string& name) {
  return u"\\\\" + TraceName::GetComputer(name).value_or(u"") + u'\\' +
         TraceName::GetProcess(name).value_or(u"");
}

FolderEntry MakeEntry(std::uint64_t id, const IDTraceRecord& record,
                      const std::u16string& process) {
  FolderEntry entry;
  entry.fields.mask = BrowseItem::kName | BrowseItem::kSecondName | BrowseItem::kKind;
  entry.fields.kind = BrowseItem::kIdKind;
  entry.name = record.batch_id + u'{' + IdText(id) + u'}';
  entry.second_name = IdText(id) + u';' + TimeText(record.start) + u';' + TimeText(record.end) +
                      u';' + process + u';';
  for (const std::u16string& trace : record.trace_names) entry.second_name += trace + u';';
  return entry;
}

}  // namespace

HRESULT RetrieveIDTraces(Editor& editor, const std::u16string& name, Listing& items) {
  try {
    const std::u16string process = ProcessOf(name);
    for (const auto& [id, record] : CollectIds(editor, name)) {
      items.push_back(MakeEntry(id, record, process));
    }
    return S_OK;
  } catch (const Exception& failure) {
    return failure.code();
  }
}

}  // namespace jxhist
