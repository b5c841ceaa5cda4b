#include "server/events/query.h"

#include <cstddef>

#include "server/events/event_table.h"
#include "server/refusal.h"

namespace keldrin {
namespace {

using jxhist::ByteWriter;
using jxhist::EventMessageCode;
using jxhist::EventOpcode;
using jxhist::MessageBuffer;

// The size of a batch, and of the backlog behind which it is sent. It is small, because the replies
// to the client's other requests queue up behind both.
constexpr std::size_t kBatchBytes = std::size_t{256} * 1024;

constexpr std::size_t kUnusedParameter = sizeof(std::uint32_t);

// A message of records: event message | u32 n | n records
class Batch {
 public:
  Batch(const ReturnAddress& address, EventMessageCode code)
      : message_(NewEventMessage(address, code)), count_offset_(message_.Size()) {
    ByteWriter(message_).Write(count_);
  }

  const MessageBuffer& message() const { return message_; }
  std::uint32_t count() const { return count_; }

  void Add(const Event& event, EventKind kind) {
    ByteWriter writer(message_);
    event.Write(writer, kind);
    writer.Patch(count_offset_, ++count_);
  }

 private:
  MessageBuffer message_;
  std::size_t count_offset_;
  std::uint32_t count_ = 0;
};

// One query on its way to the client.
class Answerer {
 public:
  Answerer(const Query& query, Store& store, Connection& connection, const std::stop_token& stop)
      : query_(query), store_(store), connection_(connection), stop_(stop) {}

  void Run() {
    switch (query_.opcode) {
      case EventOpcode::kQuery:
        return SendInBatches(EventMessageCode::kQueryRecords);
      case EventOpcode::kQueryFrom:
        return SendInBatches(EventMessageCode::kQueryFromRecords);
      case EventOpcode::kQueryAll:
        return SendInBatches(EventMessageCode::kQueryAllRecords);
      case EventOpcode::kQueryAtTime:
        return SendAlarmsAtTime();
      default:
        return Send(Batch(query_.address, EventMessageCode::kRequestUAnswer).message());
    }
  }

 private:
  void SendInBatches(EventMessageCode code) {
    const std::uint32_t size =
        query_.batch_size != 0 ? query_.batch_size : Query::kDefaultBatchSize;
    Batch batch(query_.address, code);
    const EventVisitor visit = [&](const Event& event, EventKind kind) {
      if (query_.filter.Selects(event)) batch.Add(event, kind);
      if (batch.count() == size || batch.message().Size() >= kBatchBytes) {
        Send(batch.message());
        batch = Batch(query_.address, code);
      }
      return IsWanted();
    };
    if (query_.opcode == EventOpcode::kQueryAll) {
      ScanOpenAlarms(store_, visit);
    } else {
      ScanHistory(store_, query_.first, query_.last, visit);
    }
    if (batch.count() > 0) Send(batch.message());
    Send(NewEventMessage(query_.address, EventMessageCode::kQueryEnded));
  }

  // Nothing marks the end of this answer, so it is always one message.
  void SendAlarmsAtTime() {
    Batch batch(query_.address, EventMessageCode::kRecordsAtTime);
    ScanAlarmsSetAt(store_, query_.last, [&](const Event& event, EventKind kind) {
      if (query_.filter.Selects(event)) batch.Add(event, kind);
      return IsWanted();
    });
    Send(batch.message());
  }

  bool IsWanted() const { return connected_ && !stop_.stop_requested(); }

  // Once a scan has been cut short nothing is sent, so half an answer never looks like a whole one.
  void Send(const MessageBuffer& message) {
    connected_ = IsWanted() && connection_.WaitForBacklog(kBatchBytes);
    if (connected_) connection_.Send(message);
  }

  const Query& query_;
  Store& store_;
  Connection& connection_;
  const std::stop_token& stop_;
  bool connected_ = true;
};

}  // namespace

MessageBuffer NewEventMessage(const ReturnAddress& address, EventMessageCode code) {
  MessageBuffer message;
  ByteWriter writer(message);
  writer.Write(address.channel).Write(code).Write(Status::kOk);
  writer.Write(address.user).Write(address.tag);
  return message;
}

// kQuery        u64 start | u64 end | u32 unused | u32 unused | u32 batch size | filter
// kQueryFrom    u64 start | u32 batch size | u32 unused | filter
// kQueryAll     u32 batch size | u32 unused | filter
// kQueryAtTime  u64 time | filter
// kRequestU     nothing
Query Query::Read(EventOpcode opcode, const ReturnAddress& address, jxhist::ByteReader& payload) {
  Query query{.opcode = opcode, .address = address};
  switch (opcode) {
    case EventOpcode::kQuery:
      query.first = payload.Read<EventTime>();
      if (const auto end = payload.Read<EventTime>(); end != 0) query.last = end;
      payload.Skip(2 * kUnusedParameter);
      query.batch_size = payload.Read<std::uint32_t>();
      break;
    case EventOpcode::kQueryFrom:
      query.first = payload.Read<EventTime>();
      [[fallthrough]];
    case EventOpcode::kQueryAll:
      query.batch_size = payload.Read<std::uint32_t>();
      payload.Skip(kUnusedParameter);
      break;
    case EventOpcode::kQueryAtTime:
      query.last = payload.Read<EventTime>();
      break;
    case EventOpcode::kRequestU:
      return query;
    default:
      throw Refusal(kMalformed);
  }
  query.filter = Filter::Read(payload);
  return query;
}

void Query::Answer(Store& store, Connection& connection, const std::stop_token& stop) const {
  Answerer(*this, store, connection, stop).Run();
}

}  // namespace keldrin
