#pragma once

#include <atomic>
#include <cstdint>

#include "jxhist/result.h"
#include "traces/page/cracker.h"
#include "traces/reading/gap_break.h"
#include "traces/reading/page_walk.h"
#include "traces/reading/range_end.h"

namespace jxhist {

// The records of a time range, across its pages, with a break wherever data may be missing between
// two pages. The pages and the cancel flag outlive the stream.
class RecordStream {
 public:
  // An `end` of 0 is the latest data.
  RecordStream(TracePages& pages, std::uint64_t start, std::uint64_t end,
               const std::atomic<bool>& cancel);

  // Moves to the first page. ZELTO_E_NO_MORE_DATA if the trace is empty.
  HRESULT Open();
  // ZELTO_E_NO_MORE_DATA at the end. It fails as PageWalk::NextQueryPage does.
  // The bytes of a piece are good until the next call.
  HRESULT NextRecord(TraceValueRecord* record) {
    HRESULT result = S_OK;
    gap_break_.Next(record, [&] { return Succeeded(result = ReadRecord(record)); });
    return result;
  }

  // Fills an empty batch with the plain numbers that NextRecord would give next, if it would.
  // The Cracker and the range end have the walk's end, so those numbers all belong to the range.
  void NextNumbers(NumberBatch* batch) {
    if (!gap_break_.idle()) return;
    cracker_.readNumbers(batch);
    if (!batch->empty()) range_end_.AdmitEarlier();
  }

  // The page of the latest record.
  const QueryPage& page() const { return walk_.page(); }

 private:
  // Every value passes here, so the page at hand is read inline.
  HRESULT ReadRecord(TraceValueRecord* record) {
    while (cracker_.next(record)) {
      if (range_end_.Admit(record->time)) return S_OK;
    }
    return ReadFromNextPages(record);
  }
  HRESULT ReadFromNextPages(TraceValueRecord* record);
  void EnterPage();

  PageWalk walk_;
  Cracker cracker_;
  RangeEnd range_end_;
  GapBreak gap_break_;
};

}  // namespace jxhist
