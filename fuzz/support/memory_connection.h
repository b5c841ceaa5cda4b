#pragma once

#include <functional>
#include <span>

#include "jxsock/frame_stream.h"
#include "server/catalog.h"
#include "server/connection.h"

namespace jxhist::fuzz {

// The server's end of a connection, without a network. A request is handled on the caller's thread.
class MemoryConnection final : private jxsock::FrameStream {
 public:
  // Takes what the server sends, on any thread.
  using Sink = std::function<void(ByteSpan)>;

  MemoryConnection(keldrin::Catalog& catalog, const jxsock::Hello& hello, Sink sink);
  ~MemoryConnection() override;

  void Handle(ByteSpan message);

 private:
  std::optional<MessageBuffer> ReceiveAtMost(std::size_t /*size*/) override { return std::nullopt; }
  bool HasMessage() const override { return false; }
  bool SendTogether(std::span<const ByteSpan> messages) override;
  void Gather(bool /*gather*/) override {}
  void Push() override {}
  std::size_t Backlog() const override { return 0; }
  bool WaitForBacklog(std::size_t /*bytes*/) override { return true; }
  void Flush(std::chrono::milliseconds /*limit*/) override {}
  void Shutdown() override {}

  keldrin::Catalog& catalog_;
  const Sink sink_;
  // Goes first, because its query thread sends through this object.
  std::optional<keldrin::Connection> connection_;
};

}  // namespace jxhist::fuzz
