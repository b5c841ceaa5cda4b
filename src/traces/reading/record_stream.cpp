#include "traces/reading/record_stream.h"

namespace jxhist {

RecordStream::RecordStream(TracePages& pages, std::uint64_t start, std::uint64_t end,
                           const std::atomic<bool>& cancel)
    : walk_(pages, start, end, cancel) {}

HRESULT RecordStream::Open() {
  if (const HRESULT result = walk_.NewQuery(); Failed(result)) return result;
  range_end_ = RangeEnd(walk_.end());
  EnterPage();
  return S_OK;
}

HRESULT RecordStream::ReadFromNextPages(TraceValueRecord* record) {
  while (true) {
    cracker_ = {};
    if (const HRESULT result = walk_.NextQueryPage(); Failed(result)) return result;
    EnterPage();
    while (cracker_.next(record)) {
      if (range_end_.Admit(record->time)) return S_OK;
    }
  }
}

void RecordStream::EnterPage() {
  cracker_ = Cracker(page().bytes(), walk_.start(), walk_.end());
  range_end_.EnterPage(page().metakey());
  if (page().follows_gap()) gap_break_.NoteGap();
}

}  // namespace jxhist
