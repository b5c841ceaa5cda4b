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

Flush::Logged ReadLogged(ByteReader& section, const Flush& flush) {
  Flush::Logged logged{Event::Read(section)};
  if (logged.event.Has(Event::kAlarm) && !logged.event.Has(Event::kId)) {
    const auto alarm = section.Read<std::uint32_t>();
    const auto logger = section.Read<std::uint32_t>();
    logged.origin = {flush.socket, flush.channel, logger, alarm};
  }
  Require(section.ok(), kMalformed);
  return logged;
}

class FlushReader {
 public:
  explicit FlushReader(Request& request) : request_(request) {
    flush_.socket = request.connection().hello().identity;
    flush_.channel = request.body().Read<ReceiverId>();
  }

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
        flush_.record_sections.push_back(payload.ReadBytes(payload.remaining()));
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

  ReturnAddress ReadAddress(ByteReader& payload) const {
    return {.channel = flush_.channel,
            .user = payload.Read<std::uint32_t>(),
            .tag = payload.Read<std::uint32_t>()};
  }

  void Confirm(const ReturnAddress& address, EventMessageCode code) {
    flush_.confirmations.push_back(NewEventMessage(address, code));
  }

  Request& request_;
  Flush flush_;
};

}  // namespace

Flush Flush::Read(Request& request) { return FlushReader(request).Read(); }

void Flush::ForEachLogged(const std::function<void(const Logged&)>& visit) const {
  for (const jxhist::ByteSpan bytes : record_sections) {
    ByteReader section(bytes);
    ReadList(section, [&] { visit(ReadLogged(section, *this)); });
    Require(section.ok() && section.AtEnd(), kMalformed);
  }
}

}  // namespace keldrin
