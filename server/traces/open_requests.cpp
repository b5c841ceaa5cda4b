#include "server/traces/open_requests.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "server/traces/attributes.h"
#include "server/traces/open_trace.h"
#include "server/traces/trace_table.h"
#include "values/trace_name.h"

namespace keldrin {
namespace {

// Bit 0 would make writers wait for a permission message, which this server does not need.
constexpr std::uint8_t kCapabilities = 0;

struct WantedTrace {
  AttributeBlock block;
  bool as_writer = false;
  ReceiverId receiver = OpenTrace::kNoReceiver;
};

struct Outcome {
  HRESULT result = jxhist::S_OK;
  Handle handle = 0;
  bool is_new = false;
};

// Opens traces in one transaction. Unless it is committed, none of them is stored or stays open.
class TraceOpener {
 public:
  TraceOpener(Request& request, std::shared_ptr<Database> database)
      : request_(request), database_(std::move(database)), transaction_(*database_) {}

  Outcome Open(const WantedTrace& wanted) {
    const auto& [attributes, name] = wanted.block;
    if (const HRESULT result = jxhist::TraceName::Validate(name); jxhist::Failed(result)) {
      return {.result = result};
    }
    const Handle handle = request_.catalog().NewHandle();
    OpenTrace& trace =
        opened_.try_emplace(handle, request_.connection(), database_, wanted.block, wanted.receiver)
            .first->second;
    if (wanted.as_writer && !trace.MayWrite(transaction_)) {
      opened_.erase(handle);
      return {.result = kHasWriter};
    }
    Store& store = transaction_.store();
    const bool is_new = !FindTrace(store, trace.key());
    if (wanted.as_writer) {
      if (is_new) {
        AddTrace(store, wanted.block);
      } else {
        SetAttributes(store, trace.key(), attributes);
      }
      trace.BecomeWriter(transaction_);
    }
    return {.handle = handle, .is_new = is_new};
  }

  void Commit() {
    transaction_.Commit();
    request_.connection().state<TraceHandles>().merge(opened_);
  }

 private:
  Request& request_;
  const std::shared_ptr<Database> database_;
  Transaction transaction_;
  TraceHandles opened_;
};

// attribute block | u8 writer
WantedTrace ReadWanted(jxhist::ByteReader& body) {
  return {.block = AttributeBlock::Read(body), .as_writer = body.Read<std::uint8_t>() != 0};
}

// u32 n | n wanted traces | u32 receiver id for each writer
std::vector<WantedTrace> ReadBatch(jxhist::ByteReader& body) {
  constexpr std::size_t kSmallestEntry = sizeof(std::uint32_t) + sizeof(std::uint8_t);
  std::vector<WantedTrace> batch(body.ReadCount<std::uint32_t>(kSmallestEntry));
  for (WantedTrace& wanted : batch) wanted = ReadWanted(body);
  for (WantedTrace& wanted : batch) {
    if (wanted.as_writer) wanted.receiver = body.Read<ReceiverId>();
  }
  return batch;
}

}  // namespace

// Request: u32 database handle | wanted trace | u32 receiver id.
// Reply: u32 trace handle | u8 new trace | u8 capabilities.
void HandleOpenTrace(Request& request) {
  auto database = request.ReadDatabase();
  WantedTrace wanted = ReadWanted(request.body());
  wanted.receiver = request.body().Read<ReceiverId>();
  request.EndOfBody();

  TraceOpener opener(request, std::move(database));
  const Outcome outcome = opener.Open(wanted);
  Require(!jxhist::Failed(outcome.result), outcome.result);
  request.reply()
      .Write(outcome.handle)
      .Write<std::uint8_t>(outcome.is_new ? 1 : 0)
      .Write(kCapabilities);
  opener.Commit();
}

// Request: u32 database handle | batch. Reply: u32 n | n entries | u8 capabilities.
// Entry: u8 0 | u32 trace handle | u8 new trace, or else u8 1 | u32 result.
void HandleOpenTraces(Request& request) {
  auto database = request.ReadDatabase();
  const std::vector<WantedTrace> batch = ReadBatch(request.body());
  request.EndOfBody();

  jxhist::ByteWriter reply = request.reply();
  reply.Write(static_cast<std::uint32_t>(batch.size()));
  TraceOpener opener(request, std::move(database));
  for (const WantedTrace& wanted : batch) {
    const Outcome outcome = opener.Open(wanted);
    if (jxhist::Failed(outcome.result)) {
      reply.Write(Status::kFailed).Write(outcome.result);
    } else {
      reply.Write(Status::kOk).Write(outcome.handle).Write<std::uint8_t>(outcome.is_new ? 1 : 0);
    }
  }
  reply.Write(kCapabilities);
  opener.Commit();
}

// Request: handles. No reply.
void HandleReleaseTrace(Request& request) {
  if (const auto* entry = ReadReleasedTrace(request)) {
    const Handle handle = entry->first;
    request.connection().state<TraceHandles>().erase(handle);
  }
}

}  // namespace keldrin
