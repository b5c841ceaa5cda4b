#include "events/flush_request.h"

#include <utility>

#include "connection/reply.h"
#include "values/byte_writer.h"

// request         u32 database handle | u32 receiver id | batch section | record section
// batch section   markers (u8 opcode) and entries (u8 opcode | u32 length | payload)
// record section  u8 '=' | u32 length of the rest | u32 count | records; left out without records
namespace jxhist {

FlushRequest::FlushRequest(std::uint32_t database_handle, std::uint32_t receiver_id)
    : request_(NewRequest(RequestCode::kFlushEvents)) {
  ByteWriter(request_).Write(database_handle).Write(receiver_id);
}

void FlushRequest::AppendMarker(EventOpcode marker) {
  ByteWriter(request_).Write(marker);
  empty_ = false;
}

void FlushRequest::Append(const QueuedEvent& item) {
  if (item.opcode == EventOpcode::kRecords) {
    AppendRecord(item);
  } else {
    AppendBatchEntry(item.payload, item.opcode);
  }
  empty_ = false;
}

void FlushRequest::AppendBatchEntry(const MessageBuffer& payload, EventOpcode opcode) {
  const auto length = static_cast<std::uint32_t>(payload.Size());
  ByteWriter(request_).Write(opcode).Write(length).WriteBytes(payload.Bytes());
}

void FlushRequest::AppendRecord(const QueuedEvent& run) {
  runs_.push_back(run.payload);
  record_count_ += run.count;
  record_bytes_ += run.payload.Size();
}

MessageBuffer FlushRequest::Finish() && {
  if (record_count_ != 0) {
    const auto length = static_cast<std::uint32_t>(sizeof record_count_ + record_bytes_);
    ByteWriter writer(request_);
    writer.Write(EventOpcode::kRecords).Write(length).Write(record_count_);
    request_.Reserve(request_.Size() + record_bytes_);
    for (const MessageBuffer& run : runs_) writer.WriteBytes(run.Bytes());
  }
  return std::move(request_);
}

}  // namespace jxhist
