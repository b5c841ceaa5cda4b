// How an EventMaster hands the server's messages to its users, on the NotifyThread. A message that
// is cut short, or whose user has left, is dropped whole.

#include <optional>

#include "events/event_logger.h"
#include "events/event_master.h"
#include "events/events_dbase.h"
#include "events/record_batch.h"
#include "values/retry_for_memory.h"

namespace jxhist {

// u32 receiver id | u8 code | u8 status | body, if the status is 0
void EventMaster::DeliverMessage(const MessageBuffer& message) {
  ByteReader reader(message.Bytes());
  reader.Read<std::uint32_t>();
  const auto code = reader.Read<EventMessageCode>();
  if (reader.Read<std::uint8_t>() != 0) return;

  switch (code) {
    case EventMessageCode::kQueryRecords:
      return DeliverRecords(reader, EventsAnswer::kQueryRecords);
    case EventMessageCode::kQueryAllRecords:
      return DeliverRecords(reader, EventsAnswer::kQueryAllRecords);
    case EventMessageCode::kQueryFromRecords:
    case EventMessageCode::kRequestUAnswer:
      return DeliverRecords(reader, EventsAnswer::kQueryFromRecords);
    case EventMessageCode::kRecordsAtTime:
      return DeliverRecords(reader, EventsAnswer::kRecordsAtTime);
    case EventMessageCode::kQueryEnded:
      return DeliverCompletion(reader, EventsAnswer::kQueryEnded);
    case EventMessageCode::kEventsDeleted:
      return DeliverCompletion(reader, EventsAnswer::kEventsDeleted);
    case EventMessageCode::kRecordsWritten:
      return DeliverCompletion(reader, EventsAnswer::kRecordsWritten);
    case EventMessageCode::kServerValue:
      return DeliverServerValue(reader);
  }
}

// u32 events object | u32 seq | records
void EventMaster::DeliverRecords(ByteReader& body, EventsAnswer code) {
  const UserRef<EventUser> user = readers_.Find(body.Read<std::uint32_t>());
  if (!user) return;
  const auto seq = body.Read<std::uint32_t>();
  const ByteReader records = body;
  std::optional<RecordBatch> batch;
  RetryForMemory([&] {
    body = records;
    batch.emplace(body);
  });
  if (!batch || !body.ok()) return;
  static_cast<EventsDBase&>(*user).OnData(seq, code, batch->size(), batch->records(),
                                          batch->kinds());
}

// u32 events object | u32 seq
void EventMaster::DeliverCompletion(ByteReader& body, EventsAnswer code) {
  const UserRef<EventUser> user = readers_.Find(body.Read<std::uint32_t>());
  const auto seq = body.Read<std::uint32_t>();
  if (user && body.ok()) static_cast<EventsDBase&>(*user).OnData(seq, code, 0, nullptr, nullptr);
}

// u32 logger | u32 value
void EventMaster::DeliverServerValue(ByteReader& body) {
  const UserRef<EventUser> user = loggers_.Find(body.Read<std::uint32_t>());
  const auto value = body.Read<std::uint32_t>();
  if (user && body.ok()) static_cast<EventLogger&>(*user).OnServerValue(value);
}

}  // namespace jxhist
