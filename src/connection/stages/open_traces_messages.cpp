#include "connection/stages/open_traces_messages.h"

#include "connection/reply.h"
#include "connection/trace_info_codec.h"
#include "values/byte_writer.h"

namespace jxhist {
namespace {

constexpr std::uint8_t kOpened = 0;

}  // namespace

//   u32 database handle | u32 n | n x (attribute block | u8 writer) |
//   u32 receiver id of each writer
MessageBuffer BuildOpenTraces(std::uint32_t database_handle, const RequestGroup& batch) {
  MessageBuffer message = NewRequest(RequestCode::kOpenTraces);
  ByteWriter writer(message);
  writer.Write(database_handle).Write(static_cast<std::uint32_t>(batch.size()));
  for (const RequestPtr& request : batch) {
    WriteAttributeBlock(message, request->info, request->resolved_name);
    writer.Write(request->is_logger ? kAsWriter : kAsReader);
  }
  for (const RequestPtr& request : batch) {
    if (request->is_logger) writer.Write(request->master->receiver_id());
  }
  return message;
}

//   u32 n | n entries | u8 capabilities, which may be missing
//   entry: u8 0 | u32 trace handle | u8 new trace,  or  u8 status | u32 result
HRESULT ParseOpenTracesReply(ByteReader& body, std::size_t count, OpenedTraces& opened) {
  if (body.Read<std::uint32_t>() != count) return body.ok() ? E_FAIL : ZELTO_E_BAD_REPLY;
  opened.traces.resize(count);
  for (OpenedTrace& trace : opened.traces) {
    if (body.Read<std::uint8_t>() == kOpened) {
      trace.handle = body.Read<std::uint32_t>();
      trace.is_new = body.Read<std::uint8_t>() != 0;
    } else {
      trace.refusal = body.Read<HRESULT>();
    }
  }
  opened.permission_announced = (body.Peek<std::uint8_t>() & kPermissionAnnounced) != 0;
  return body.ok() ? S_OK : ZELTO_E_BAD_REPLY;
}

}  // namespace jxhist
