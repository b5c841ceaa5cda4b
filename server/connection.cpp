#include "server/connection.h"

#include <cstddef>
#include <utility>

namespace keldrin {
namespace {

constexpr std::size_t kMebibyte = 1 << 20;
constexpr std::size_t kComfortableBacklog = 4 * kMebibyte;
constexpr std::size_t kMaxBacklog = 256 * kMebibyte;

}  // namespace

Connection::Connection(jxhist::jxsock::FrameStream& stream, jxhist::jxsock::Hello hello)
    : stream_(stream), hello_(std::move(hello)) {}

void Connection::Send(const jxhist::MessageBuffer& message) {
  if (stream_.Backlog() > kMaxBacklog) {
    stream_.Shutdown();
  } else {
    stream_.Send(message.Bytes());
  }
}

bool Connection::WaitForRoom() { return stream_.WaitForBacklog(kComfortableBacklog); }

std::optional<jxhist::MessageBuffer> Connection::Receive() {
  // The replies to requests that arrived together leave together, which wakes the client once
  // for all of them. The last of them leaves before the connection waits for more.
  if (!stream_.HasMessage()) stream_.Push();
  // Requests that arrived before the connection ended are still handled.
  WaitForRoom();
  auto message = stream_.Receive();
  stream_.Gather(stream_.HasMessage());
  return message;
}

}  // namespace keldrin
