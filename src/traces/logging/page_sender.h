#pragma once

#include <optional>

#include "connection/handles.h"
#include "traces/channel/page_master.h"
#include "traces/logging/value_buffer.h"
#include "traces/page/page_writer.h"

namespace jxhist {

// Takes a logger's messages to the server, each exactly once. A message whose fate is in doubt is
// kept, and the end of the server's pages then tells whether it has arrived.
//
// Its owner serialises the calls.
class PageSender {
 public:
  explicit PageSender(ValueBuffer& values) : values_(values) {}

  // Tells the encoder where the server's pages end, unless it knows.
  HRESULT OpenPage(PageMaster& master);

  // Sends the message that was kept, if any, and then what has been encoded since.
  HRESULT Flush(PageMaster& master, Encoder::Now now);

 private:
  HRESULT Deliver(PageMaster& master);
  HRESULT SendOnce(PageMaster& master);
  HRESULT Recover(PageMaster& master);
  HRESULT flushPage(PageMaster& master);
  void Retire();

  ValueBuffer& values_;
  // The message that the server has not acknowledged.
  std::optional<PageMessage> in_flight_;
  // The memory of the last one that it has.
  MessageBuffer spare_;
  // The connection on which the server's pages are known to end where the next message begins.
  ConnectionId agreed_on_ = kNoConnection;
};

}  // namespace jxhist
