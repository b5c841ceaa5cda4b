#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "events/queued_event.h"
#include "values/message_buffer.h"

namespace jxhist {

// Gathers what the users of a channel have queued into one request.
class FlushRequest {
 public:
  FlushRequest(std::uint32_t database_handle, std::uint32_t receiver_id);

  void AppendMarker(EventOpcode marker);
  void Append(const QueuedEvent& item);
  bool empty() const { return empty_; }

  MessageBuffer Finish() &&;

 private:
  void AppendBatchEntry(const MessageBuffer& payload, EventOpcode opcode);
  void AppendRecord(const QueuedEvent& run);

  // The header and the batch section.
  MessageBuffer request_;
  // These share their bytes with the queues, so that a record is copied only into the request.
  std::vector<MessageBuffer> runs_;
  std::uint32_t record_count_ = 0;
  std::size_t record_bytes_ = 0;
  bool empty_ = true;
};

}  // namespace jxhist
