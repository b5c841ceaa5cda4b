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
  ReceiverId receiver = 0;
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
        opened_.try_emplace(handle, request_.connection(), database_, name).first->second;
    if (wanted.as_writer && !trace.ClaimWriter(transaction_, wanted.receiver)) {
      opened_.erase(handle);
      return {.result = kHasWriter};
    }
    const bool is_new = !FindTrace(transaction_.store(), trace.key());
    if (wanted.as_writer) StoreTrace(transaction_.store(), name, attributes);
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

// u32 n | n times (attribute block | u8 writer) | u32 receiver id for each writer
std::vector<WantedTrace> ReadBatch(jxhist::ByteReader& body) {
  constexpr std::size_t kSmallestEntry = sizeof(std::uint32_t) + sizeof(std::uint8_t);
  std::vector<WantedTrace> batch(body.ReadCount<std::uint32_t>(kSmallestEntry));
  for (WantedTrace& wanted : batch) {
    wanted.block = AttributeBlock::Read(body);
    wanted.as_writer = body.Read<std::uint8_t>() != 0;
  }
  for (WantedTrace& wanted : batch) {
    if (wanted.as_writer) wanted.receiver = body.Read<ReceiverId>();
  }
  return batch;
}

}  // namespace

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

}  // namespace keldrin
