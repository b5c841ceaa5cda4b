#include "traces/logging/page_sender.h"

#include <utility>

#include "connection/diagnostics.h"
#include "values/boundary.h"
#include "values/byte_writer.h"

namespace jxhist {
namespace {

static_assert(PageMessage::kPrefixSize == kTraceRequestPrefixSize);

// Request: u32 the fields that are wanted
HRESULT GetFirstLoggingPage(TraceChannel& channel, ServerPage* page) {
  MessageBuffer request = NewTraceRequest(RequestCode::kGetFirstLoggingPage);
  ByteWriter(request).Write(ServerPage::kWantedFields);
  Reply reply = channel.Request(request);
  return reply.failed() ? reply.result() : ServerPage::Read(reply.body(), page);
}

}  // namespace

HRESULT PageSender::OpenPage(PageMaster& master) {
  if (values_.IsOpen()) return S_OK;
  if (const HRESULT result = master.NewLogger(); Failed(result)) return result;
  const ConnectionId connection = master.channel().opened_on();
  ServerPage page;
  if (const HRESULT result = GetFirstLoggingPage(master.channel(), &page); Failed(result)) {
    return result;
  }
  values_.Open(page);
  agreed_on_ = connection;
  return S_OK;
}

HRESULT PageSender::Flush(PageMaster& master, Encoder::Now now) {
  if (in_flight_) {
    if (const HRESULT result = Deliver(master); Failed(result)) return result;
  }
  master.ClearFlushRequest();
  in_flight_ = values_.TakePageMessage(now, &spare_);
  if (!in_flight_) {
    // An idle logger does not sit on the memory of its last burst.
    spare_.Reset();
    return S_OK;
  }
  const HRESULT result = Deliver(master);
  // The limit has kept values in the queue, and now there is room for them.
  if (Succeeded(result) && values_.IsQueueing()) master.RequestFlush();
  return result;
}

HRESULT PageSender::Deliver(PageMaster& master) {
  const HRESULT result = NoThrow([&] { return SendOnce(master); });
  if (Failed(result)) agreed_on_ = kNoConnection;
  values_.SetSendResult(result);
  return result;
}

HRESULT PageSender::SendOnce(PageMaster& master) {
  TraceChannel& channel = master.channel();
  if (const HRESULT result = channel.Reconnect(); Failed(result)) return result;
  if (agreed_on_ != channel.opened_on()) {
    if (const HRESULT result = Recover(master); Failed(result)) return result;
  }
  return in_flight_ ? flushPage(master) : S_OK;
}

// Leaves in flight what the server still lacks. A failure changes nothing.
HRESULT PageSender::Recover(PageMaster& master) {
  const ConnectionId connection = master.channel().opened_on();
  ServerPage page;
  HRESULT result = master.RequestWritePermissions();
  if (Succeeded(result)) result = GetFirstLoggingPage(master.channel(), &page);
  if (Failed(result)) return result;

  // A message without records ends where it begins, and is safe to repeat.
  const bool missing = page.position == in_flight_->before;
  if (!missing && page.position == in_flight_->after) {
    Retire();
  } else if (!missing) {
    // Neither this message nor the next fits pages that somebody else has changed.
    values_.Reset(page);
    in_flight_ = values_.TakePageMessage(std::nullopt, &spare_);
  }
  agreed_on_ = connection;
  return S_OK;
}

// Request: page commands and a value tail
//
// Between two connections another writer may move the end of the pages, so the message goes out
// only on the one on which that end was checked.
HRESULT PageSender::flushPage(PageMaster& master) {
  const MessageBuffer prefix = NewTraceRequest(RequestCode::kFlushPage);
  in_flight_->bytes.WriteAt(0, prefix.Data(), prefix.Size());
  Count(DiagnosticCounter::kFR);
  const HRESULT result = master.channel().RequestOn(agreed_on_, in_flight_->bytes).result();
  if (Succeeded(result)) Retire();
  return result;
}

void PageSender::Retire() {
  spare_ = std::move(in_flight_->bytes);
  in_flight_.reset();
}

}  // namespace jxhist
