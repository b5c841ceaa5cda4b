#include "traces/reading/record_stream.h"

namespace jxhist {

RecordStream::RecordStream(TracePages& pages, std::uint64_t start, std::uint64_t end,
                           const std::atomic<bool>& cancel)
    : walk_(pages, start, end, cancel) {}

HRESULT RecordStream::Open() {
  if (Succeeded(EnterPage(walk_.NewQuery()))) range_end_ = RangeEnd(walk_.end());
  return state_;
}

HRESULT RecordStream::NextRecord(TraceValueRecord* record) {
  return gap_break_.Next(record, [&] { return Succeeded(ReadRecord(record)); }) ? S_OK : state_;
}

HRESULT RecordStream::ReadRecord(TraceValueRecord* record) {
  while (Succeeded(state_)) {
    if (!cracker_.next(record)) {
      EnterPage(walk_.NextQueryPage());
    } else if (range_end_.Admit(record->time)) {
      break;
    }
  }
  return state_;
}

HRESULT RecordStream::EnterPage(HRESULT moved) {
  state_ = moved;
  if (Failed(state_)) return state_;
  cracker_ = Cracker(page().bytes(), walk_.start(), walk_.end());
  if (page().follows_gap()) gap_break_.NoteGap();
  return state_;
}

}  // namespace jxhist
