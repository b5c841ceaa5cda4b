#pragma once

#include <cstdint>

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
  void AppendRecord(const MessageBuffer& record);

  // The header and the batch section.
  MessageBuffer request_;
  MessageBuffer records_;
  std::uint32_t record_count_ = 0;
  bool empty_ = true;
};

}  // namespace jxhist
