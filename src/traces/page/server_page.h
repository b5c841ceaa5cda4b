#pragma once

#include <cstdint>

#include "jxhist/result.h"
#include "traces/page/page_format.h"
#include "values/byte_reader.h"

namespace jxhist {

// The end of a trace's pages. Every record moves it, so it tells whether a message has arrived.
struct PagePosition {
  friend bool operator==(const PagePosition&, const PagePosition&) = default;

  std::uint32_t metakey = 0;
  std::uint64_t first_time = 0;
  std::uint16_t sequence = 0;
  std::uint16_t used_length = 0;
};

// Where the server lets a logger go on writing.
struct ServerPage {
  // What the request asks for: every field of the reply.
  static constexpr std::uint32_t kWantedFields = 0x3FF;

  // Reads the body of the reply. `*page` is left alone on failure: ZELTO_E_INCOMPLETE_REPLY if a
  // field that is needed is not announced, ZELTO_E_BAD_REPLY if the body is too short.
  static HRESULT Read(ByteReader& reply, ServerPage* page);

  PagePosition position;
  std::uint64_t latest_time = 0;  // Of the last record.
  std::uint16_t run_count = 0;
  bool fresh = false;  // There is no page to continue.
  LastValue last_value;
};

}  // namespace jxhist
