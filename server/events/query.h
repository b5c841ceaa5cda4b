#pragma once

#include <cstdint>
#include <limits>
#include <stop_token>

#include "connection/message_codes.h"
#include "server/connection.h"
#include "server/events/event.h"
#include "server/events/filter.h"
#include "server/request.h"
#include "server/store.h"

namespace keldrin {

// Where an answer goes, and what tells its receiver which request it is for.
struct ReturnAddress {
  ReceiverId channel = 0;
  std::uint32_t user = 0;
  std::uint32_t tag = 0;
};

// u32 channel | u8 code | u8 status 0 | u32 user | u32 tag
jxhist::MessageBuffer NewEventMessage(const ReturnAddress& address, jxhist::EventMessageCode code);

// An entry of a flush that is answered with records.
struct Query {
  static constexpr EventTime kEndOfTime = std::numeric_limits<EventTime>::max();
  static constexpr std::uint32_t kDefaultBatchSize = 100;

  // Reads what follows the return address. Refuses an opcode that is not a query's.
  static Query Read(jxhist::EventOpcode opcode, const ReturnAddress& address,
                    jxhist::ByteReader& payload);

  // Sends the whole answer, no faster than the client takes it, or gives up at `stop`.
  void Answer(Store& store, Connection& connection, const std::stop_token& stop) const;

  jxhist::EventOpcode opcode{};
  ReturnAddress address;
  EventTime first = 0;
  EventTime last = kEndOfTime;
  std::uint32_t batch_size = 0;
  Filter filter{};
};

}  // namespace keldrin
