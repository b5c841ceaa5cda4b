/*
 * Turns the batches of a query's answer into rows of text and appends them to the caller's file.
 * OnData passes each batch to WriteBatch, which holds the file lock throughout, so SetFile cannot
 * change the file in the middle of one. The end of the query, a failed write or a lost connection
 * moves result_ away from kRunning once, and event_ wakes the waiting thread to look at it.
 */
#include "events/receivers/export_rx.h"

#include <array>
#include <cstdio>
#include <string>

#include "platform/system_time.h"
#include "values/boundary.h"
#include "values/trace_name.h"
#include "vq/rpx/osdep/text_conversion.h"

namespace jxhist {
namespace {

// The file's priorities run from 0 to 10.
constexpr std::uint32_t kPriorityStep = 100;

// Empty for a time that has no calendar form.
std::string TimeText(std::uint64_t time) {
  const auto local = FileTimeToTzSpecificLocalTime(time);
  if (!local) return {};
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02d-%02d %02d:%02d:%02d.%03d", local->year,
                local->month, local->day, local->hour, local->minute, local->second,
                local->milliseconds);
  return text.data();
}

// The columns "Event" and "Time". A kind that is not known leaves both empty.
std::string KindAndTime(const EventRecord& record, EventKind kind) {
  switch (kind) {
    case EventKind::kEvent:
      return "'Event'," + TimeText(record.time);
    case EventKind::kAlarmSet:
      return "'Set'," + TimeText(record.time);
    case EventKind::kAlarmReset:
      return "'Reset'," + TimeText(record.resetTime);
    case EventKind::kAlarmAcknowledged:
      // The doubled quote stands for one inside a quoted field, so the value is Ack'd.
      return "'Ack''d'," + TimeText(record.ackTime);
  }
  // The comma between the two empty columns. Each case yields exactly one, or the later columns
  // would shift. RecordBatch takes the kind from the message unchecked, so an unlisted value can
  // arrive.
  return ",";
}

std::string RowText(const EventRecord& record, EventKind kind) {
  const auto has = [&record](std::uint32_t bit) { return (record.mask & bit) != 0; };
  // This comma closes the time column, so the priority follows directly. Each text then brings its
  // own comma in front, even when absent, which keeps the columns in place.
  std::string row = KindAndTime(record, kind) + ',';
  const auto add_text = [&row](bool present, const char16_t* text) {
    row += ',';
    if (present) row += TraceName::QuoteNarrow(vq::rpx::osdep::WideToAnsi(text), /*wrap=*/true);
  };
  // The bit can be set with a count of 0, and then there is no first area to read.
  const bool has_area = has(EventRecord::kAreas) && record.areaCount > 0;

  // Whole steps only: 999 gives 9 and 1000 gives 10.
  if (has(EventRecord::kPriority)) row += std::to_string(record.priority / kPriorityStep);
  add_text(has(EventRecord::kProcess), record.process);
  add_text(has_area, has_area ? record.areas[0] : nullptr);
  add_text(has(EventRecord::kUser), record.user);
  add_text(has(EventRecord::kTagName), record.tagName);
  add_text(has(EventRecord::kAckUser), record.ackUser);
  add_text(has(EventRecord::kAckComment), record.ackComment);
  add_text(has(EventRecord::kDescription), record.description);
  row += '\n';
  return row;
}

}  // namespace

void ExportRX::SetFile(OutputFile* file) {
  const ScopedLock lock(file_lock_);
  file_ = file;
}

void ExportRX::Check(HRESULT result) {
  if (Failed(result)) End(result);
}

void ExportRX::End(HRESULT result) {
  HRESULT running = kRunning;
  // Only the first ending finds kRunning here. If a write fails and the query then ends well, the
  // failure stays.
  if (result_.compare_exchange_strong(running, result)) event_.Set();
}

void ExportRX::OnData(std::uint32_t /*seq*/, EventsAnswer code, std::uint32_t count,
                      const EventRecord* records, const EventKind* kinds) {
  if (code == EventsAnswer::kQueryEnded) End(S_OK);
  if (code != EventsAnswer::kQueryRecords || IsOver()) return;
  // An exception, such as one for lack of memory, becomes a failed result and ends the export
  // instead of leaving the callback.
  Check(NoThrow([&] { return WriteBatch({records, count}, kinds); }));
  event_.Set();
}

// A step of connecting that fails would be repeated for ever, so it ends the export as well.
void ExportRX::OnNotify(ConnectEvent event, HRESULT result, std::uint32_t /*extra*/) {
  Check(event == ConnectEvent::kDisconnected ? ZELTO_E_DISCONNECTED : result);
}

HRESULT ExportRX::WriteBatch(std::span<const EventRecord> records, const EventKind* kinds) {
  const ScopedLock lock(file_lock_);
  // Without a file the batch is dropped and counts as a success, so the export goes on.
  if (file_ == nullptr) return S_OK;
  for (std::size_t index = 0; index < records.size(); ++index) {
    if (!WriteRow(records[index], kinds[index])) return E_FAIL;
  }
  return S_OK;
}

// Unlike a row it ends with a comma, as the file's readers expect.
bool ExportRX::WriteHeader() {
  header_pending_ = false;
  return file_->WriteString(
      "Event,Time,Priority,Process,Area,User,Object,Ack user,Comment,Description,\n");
}

bool ExportRX::WriteRow(const EventRecord& record, EventKind kind) {
  // The header waits for the first row, so a query that finds nothing writes no header either.
  if (header_pending_ && !WriteHeader()) return false;
  return file_->WriteString(RowText(record, kind));
}

}  // namespace jxhist
