#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "connection/stages/connect_request.h"
#include "values/byte_reader.h"
#include "values/message_buffer.h"

namespace jxhist {

// The role in which a trace is opened, alone or in a batch.
inline constexpr std::uint8_t kAsWriter = 0xFF;
inline constexpr std::uint8_t kAsReader = 0;
// A bit of the capabilities with which the reply ends.
inline constexpr std::uint8_t kPermissionAnnounced = 0x1;

struct OpenedTrace {
  // Why the trace was not opened, if it was not.
  std::optional<HRESULT> refusal;
  std::uint32_t handle = 0;
  bool is_new = false;
};

struct OpenedTraces {
  std::vector<OpenedTrace> traces;
  bool permission_announced = false;
};

// The request that opens the traces of `batch`, all of one database.
MessageBuffer BuildOpenTraces(std::uint32_t database_handle, const RequestGroup& batch);

// Reads the body of its reply.
// E_FAIL unless it counts `count` traces, and ZELTO_E_BAD_REPLY if it is short.
HRESULT ParseOpenTracesReply(ByteReader& body, std::size_t count, OpenedTraces& opened);

}  // namespace jxhist
