#include "server/traces/reader_requests.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "jxhist/trace_info.h"
#include "server/traces/metablock_messages.h"
#include "server/traces/open_trace.h"
#include "server/traces/trace_table.h"
#include "values/packed_string.h"

namespace keldrin {
namespace {

using jxhist::TraceInfo;

// u32 metakey | u32 index
PageKey ReadPageKey(jxhist::ByteReader& body) {
  return {.metakey = body.Read<std::uint32_t>(), .index = body.Read<std::uint32_t>()};
}

}  // namespace

// Request: handles | u32 wanted fields. Reply: attribute block.
void HandleGetInfo(Request& request) {
  // A flag that is left out reads as cleared, so these are stated whether they are wanted or not.
  constexpr std::uint32_t kFlags = TraceInfo::kStepped | TraceInfo::kAbsoluteTimes;
  // The server has no attributes of its own.
  constexpr std::uint32_t kFields =
      TraceInfo::kQuantum | TraceInfo::kHeaderAttr | TraceInfo::kName | TraceInfo::kTimeType;

  const OpenTrace& trace = ReadTrace(request);
  const auto wanted = request.body().Read<std::uint32_t>();
  request.EndOfBody();

  const DatabaseLock lock(trace.database());
  AttributeBlock block = DescribeTrace(lock.store(), trace.key())
                             .value_or(AttributeBlock{{}, trace.description().name});
  std::uint32_t& mask = block.attributes.mask;
  mask = (mask | TraceInfo::kName) & (kFlags | (wanted & kFields));
  block.Write(request.reply());
}

// Request: handles | u32 most entries wanted. Reply: the list, whole, since the client has no way
// to ask for the rest.
void HandleEnumerateMetablocks(Request& request) {
  OpenTrace& trace = ReadTrace(request);
  request.body().Skip(sizeof(std::uint32_t));
  request.EndOfBody();

  const DatabaseLock lock(trace.database());
  WriteMetablockList(request.reply(), trace.pages(lock));
  trace.NoteListed(lock);
  request.SendReply();  // ahead of the next update
}

// Request: handles | u32 0 | page key | u16 used length | u32 0 | u32 lowest metakey.
// Reply: an update, or the code kMetablocksChanged.
void HandleRefreshMetablocks(Request& request) {
  OpenTrace& trace = ReadTrace(request);
  jxhist::ByteReader& body = request.body();
  body.Skip(sizeof(std::uint32_t));
  const ReaderPosition from{.last_page = ReadPageKey(body),
                            .used_length = body.Read<std::uint16_t>()};
  body.Skip(2 * sizeof(std::uint32_t));
  request.EndOfBody();

  const DatabaseLock lock(trace.database());
  if (trace.needs_list(lock)) return request.SendCode(jxhist::ReplyCode::kMetablocksChanged);
  const auto position = WriteMetablockUpdate(request.reply(), trace.pages(lock), from);
  trace.SetPosition(lock, position);
  if (position) {
    request.SendReply();  // ahead of the next update
  } else {
    request.SendCode(jxhist::ReplyCode::kMetablocksChanged);
  }
}

// Request: handles | page key. Reply: u16 n | the n used bytes of the page.
void HandleGetPage(Request& request) {
  const OpenTrace& trace = ReadTrace(request);
  const PageKey key = ReadPageKey(request.body());
  request.EndOfBody();

  const DatabaseLock lock(trace.database());
  const std::optional<Page> page = PageStore::Find(lock.store(), trace.key(), key);
  if (!page) throw Refusal(kNotFound);
  request.reply().Write(page->used_length()).WriteBytes(page->bytes());
}

// Request: u32 database handle. Reply: u32 n | n times (u32 trace id | name), oldest trace first.
void HandleTraceNames(Request& request) {
  const auto database = request.ReadDatabase();
  request.EndOfBody();

  const DatabaseLock lock(*database);
  const std::vector<TraceEntry> traces = ListTraces(lock.store());
  jxhist::ByteWriter reply = request.reply();
  reply.Write(static_cast<std::uint32_t>(traces.size()));
  for (const auto& [id, name] : traces) {
    reply.Write(static_cast<std::uint32_t>(id));
    jxhist::PackedString(name).AppendTo(reply.buffer());
  }
}

}  // namespace keldrin
