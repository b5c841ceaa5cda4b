#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "jxhist/event_record.h"
#include "values/byte_reader.h"

namespace jxhist {

// The records of one message from the server, and the owner of all that they point to.
class RecordBatch {
 public:
  // Reads a count and that many records. If they are not all there, it fails the reader. The memory
  // that it takes is bounded by the size of the message.
  explicit RecordBatch(ByteReader& reader);

  RecordBatch(const RecordBatch&) = delete;
  RecordBatch& operator=(const RecordBatch&) = delete;

  std::uint32_t size() const { return static_cast<std::uint32_t>(records_.size()); }
  // Neither is null, even in an empty batch.
  const EventRecord* records() const { return records_.data(); }
  const EventKind* kinds() const { return kinds_.data(); }

 private:
  EventRecord ReadEventRecord(ByteReader& reader);
  // Null for the empty text.
  const char16_t* ReadText(ByteReader& reader);
  void ReadAreas(ByteReader& reader, EventRecord& record);

  std::vector<EventRecord> records_;
  std::vector<EventKind> kinds_;
  // A deque leaves its elements where they are as it grows.
  std::deque<std::u16string> texts_;
  std::deque<std::vector<const char16_t*>> area_lists_;
};

}  // namespace jxhist
