#include "server/events/flush.h"

#include <cstdint>
#include <utility>

#include "server/refusal.h"

// flush    u32 channel | entries
// entry    u8 opcode | u32 length | payload; the two markers are an opcode alone
//
// kRecords        u32 n | n records, a set or a reset being followed by u32 alarm id | u32 logger
// kTextG, kTextQ  text
// kWriteRecords   u32 user | u32 tag | u32 n | n records
// kDeleteEvents   u32 user | u32 tag | u32 n | n times u64 event id
// the others      u32 user | u32 tag | query
namespace keldrin {
namespace {

using jxhist::ByteReader;
using jxhist::EventMessageCode;
using jxhist::EventOpcode;

// Calls `read_item` as often as the u32 count says, but not past the end of the payload.
void ReadList(ByteReader& payload, const auto& read_item) {
  for (auto left = payload.Read<std::uint32_t>(); left > 0 && payload.ok(); --left) read_item();
}

class FlushReader {
 public:
  explicit FlushReader(Request& request)
      : request_(request), channel_(request.body().Read<ReceiverId>()) {}

  Flush Read() && {
    ByteReader& body = request_.body();
    while (!body.AtEnd()) {
      const auto opcode = body.Read<EventOpcode>();
      if (opcode == EventOpcode::kLoggersPresent || opcode == EventOpcode::kLoggersGone) continue;
      ByteReader payload(body.ReadBytes(body.Read<std::uint32_t>()));
      ReadEntry(opcode, payload);
      Require(payload.ok() && payload.AtEnd(), kMalformed);
    }
    request_.EndOfBody();
    return std::move(flush_);
  }

 private:
  void ReadEntry(EventOpcode opcode, ByteReader& payload) {
    switch (opcode) {
      case EventOpcode::kRecords:
        ReadList(payload, [&] { flush_.logged.push_back(ReadLogged(payload)); });
        break;
      case EventOpcode::kTextG:
      case EventOpcode::kTextQ:
        flush_.texts.push_back(ReadText(payload));
        break;
      case EventOpcode::kWriteRecords:
        Confirm(ReadAddress(payload), EventMessageCode::kRecordsWritten);
        ReadList(payload, [&] { flush_.written.push_back(Event::Read(payload)); });
        break;
      case EventOpcode::kDeleteEvents:
        Confirm(ReadAddress(payload), EventMessageCode::kEventsDeleted);
        ReadList(payload, [&] { flush_.deleted.push_back(payload.Read<EventId>()); });
        break;
      default:
        flush_.queries.push_back(Query::Read(opcode, ReadAddress(payload), payload));
    }
  }

  Flush::Logged ReadLogged(ByteReader& payload) const {
    Flush::Logged logged{Event::Read(payload)};
    if (logged.event.Has(Event::kAlarm) && !logged.event.Has(Event::kId)) {
      const auto alarm = payload.Read<std::uint32_t>();
      const auto logger = payload.Read<std::uint32_t>();
      logged.origin = {request_.connection().hello().identity, channel_, logger, alarm};
    }
    return logged;
  }

  ReturnAddress ReadAddress(ByteReader& payload) const {
    return {.channel = channel_,
            .user = payload.Read<std::uint32_t>(),
            .tag = payload.Read<std::uint32_t>()};
  }

  void Confirm(const ReturnAddress& address, EventMessageCode code) {
    flush_.confirmations.push_back(NewEventMessage(address, code));
  }

  Request& request_;
  const ReceiverId channel_;
  Flush flush_;
};

}  // namespace

Flush Flush::Read(Request& request) { return FlushReader(request).Read(); }

}  // namespace keldrin
