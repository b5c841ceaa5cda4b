/*
 * Runs the server's request handling in process: Handle feeds it a message, and what it sends goes
 * to the sink.
 */
#include "fuzz/support/memory_connection.h"

#include <utility>

#include "server/dispatch.h"
#include "server/registration.h"

namespace jxhist::fuzz {

MemoryConnection::MemoryConnection(keldrin::Catalog& catalog, const jxsock::Hello& hello, Sink sink)
    : catalog_(catalog), sink_(std::move(sink)) {
  // Built last, once the sink is in place, because it may send through this object.
  connection_.emplace(static_cast<FrameStream&>(*this), hello);
}

// The handles are orphaned while the connection they belong to still exists, as members are
// destroyed after this body.
MemoryConnection::~MemoryConnection() { catalog_.OrphanHandlesOf(*connection_); }

void MemoryConnection::Handle(ByteSpan message) {
  const jxsock::Hello& hello = connection_->hello();
  if (hello.kind == jxsock::kRegistrationKind) {
    connection_->Send(keldrin::AnswerRegistration(message, hello.computer));
  } else {
    keldrin::Request request(catalog_, *connection_, message);
    keldrin::Dispatch(request);
  }
}

bool MemoryConnection::SendTogether(std::span<const ByteSpan> messages) {
  for (const ByteSpan message : messages) sink_(message);
  return true;
}

}  // namespace jxhist::fuzz
