#pragma once

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "traces/page/cracker.h"

// The two ways of reading a page's records, which must give the same records.
namespace jxhist::test {

inline std::vector<TraceValueRecord> OneByOne(Cracker cracker) {
  std::vector<TraceValueRecord> records;
  for (TraceValueRecord record; cracker.next(&record);) records.push_back(record);
  return records;
}

// As a query reads: plain numbers in batches, and the other records one at a time.
inline std::vector<TraceValueRecord> InBatches(Cracker cracker) {
  std::vector<TraceValueRecord> records;
  NumberBatch batch;
  for (TraceValueRecord record;; records.push_back(record)) {
    cracker.readNumbers(&batch);
    while (!batch.empty()) {
      const NumberBatch::Number& number = batch.Take();
      records.push_back({.kind = TraceValueKind::kNumber,
                         .flags = batch.flags(),
                         .quality = batch.quality(),
                         .time = number.time,
                         .number = number.value});
    }
    if (!cracker.next(&record)) return records;
  }
}

// Every field, bit for bit.
inline std::string Exactly(const std::vector<TraceValueRecord>& records) {
  std::ostringstream out;
  for (const TraceValueRecord& record : records) {
    out << static_cast<int>(record.kind) << ' ' << int{record.flags} << ' ' << record.quality << ' '
        << record.time << ' ' << std::bit_cast<std::uint64_t>(record.number) << ' '
        << static_cast<const void*>(record.piece.bytes.data()) << ' ' << record.piece.bytes.size()
        << ' ' << record.piece.number << ' ' << record.piece.count << '\n';
  }
  return out.str();
}

}  // namespace jxhist::test
