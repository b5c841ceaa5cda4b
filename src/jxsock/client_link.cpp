#include "jxsock/client_link.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <iterator>
#include <utility>

#include "platform/clock.h"
#include "platform/event.h"
#include "values/boundary.h"
#include "values/byte_reader.h"

namespace jxhist::jxsock {
namespace {

// The backlog above which a sender waits for the server.
constexpr std::size_t kBacklogLimit = 4 * 1024 * 1024;
// How long Close waits for a server that is not taking the last messages.
constexpr std::chrono::milliseconds kLinger{500};
// The most messages that leave in one write; more than a read-ahead sends together.
constexpr std::size_t kSentAtOnce = 32;

}  // namespace

ClientLink::ClientLink(Address address, MessageBuffer hello, IZeltoSocketReceiver* receiver)
    : address_(std::move(address)), hello_(std::move(hello)), receiver_(receiver) {}

template <typename F>
void ClientLink::CallReceiver(F call) {
  const ScopedLock lock(receiver_lock_);
  if (stop_.stop_requested()) return;
  // The callback may close the socket, and must not lose its object by that.
  const ComPtr<IZeltoSocketReceiver> receiver = receiver_;
  IgnoreExceptions([&] { call(*receiver); });
}

void ClientLink::Run() {
  Event closed;
  const std::stop_callback wake(stop_.get_token(), [&] { closed.Set(); });
  auto pause = timing_.first_retry;
  while (true) {
    IgnoreExceptions([&] {
      if (Serve()) pause = timing_.first_retry;
    });
    if (Withdraw()) Report(SocketStatus::kLost);
    if (closed.WaitFor(pause)) return;
    pause = std::min(2 * pause, timing_.last_retry);
  }
}

bool ClientLink::Send(std::span<const MessageBuffer* const> messages, bool may_wait) {
  std::shared_ptr<FrameStream> stream;
  {
    const ScopedLock lock(lock_);
    if (stop_.stop_requested()) return false;
    if (first_attempt_) {
      KeepForFirstConnection(messages);
      return true;
    }
    stream = stream_;
  }
  if (!stream || (may_wait && !stream->WaitForBacklog(kBacklogLimit))) return false;
  // Listing the messages takes no memory, so that a message that is not answered, and cannot be
  // sent again, is not lost for the want of it.
  std::array<ByteSpan, kSentAtOnce> bytes;
  while (!messages.empty()) {
    const std::size_t count = std::min(messages.size(), bytes.size());
    for (std::size_t i = 0; i < count; ++i) bytes[i] = messages[i]->Bytes();
    if (!stream->SendTogether(std::span(bytes).first(count))) return false;
    messages = messages.subspan(count);
  }
  return true;
}

// All of them or, without the memory, none.
void ClientLink::KeepForFirstConnection(std::span<const MessageBuffer* const> messages) {
  std::vector<MessageBuffer> copies;
  copies.reserve(messages.size());
  for (const MessageBuffer* message : messages) copies.push_back(*message);
  early_messages_.reserve(early_messages_.size() + copies.size());
  std::ranges::move(copies, std::back_inserter(early_messages_));
}

void ClientLink::Close() {
  std::shared_ptr<FrameStream> stream;
  {
    const ScopedLock lock(lock_);
    stream = stream_;
  }
  if (stream) stream->Flush(kLinger);
  stop_.request_stop();

  ComPtr<IZeltoSocketReceiver> released_after_unlocking;
  const ScopedLock lock(receiver_lock_);
  released_after_unlocking = std::move(receiver_);
}

bool ClientLink::Serve() {
  const std::shared_ptr<FrameStream> stream = FrameStream::Connect(address_, stop_.get_token());
  if (!stream) return false;
  const std::stop_callback interrupt(stop_.get_token(), [&] { stream->Shutdown(); });
  if (!Greet(*stream)) return false;

  Publish(stream);
  Report(SocketStatus::kConnected);
  while (auto message = stream->Receive()) {
    CallReceiver([&](IZeltoSocketReceiver& receiver) { receiver.Receive(&*message); });
  }
  return true;
}

bool ClientLink::Greet(FrameStream& stream) const {
  if (!stream.Send(hello_.Bytes())) return false;
  // Another protocol's first bytes read as a huge length, and its peer may never fall silent.
  const auto answer = stream.ReceiveAtMost(sizeof(HelloAnswer));
  return answer && ByteReader(answer->Bytes()).Read<HelloAnswer>() == HelloAnswer::kAccepted;
}

void ClientLink::Publish(const std::shared_ptr<FrameStream>& stream) {
  const ScopedLock lock(lock_);
  for (const MessageBuffer& message : early_messages_) stream->Send(message.Bytes());
  early_messages_.clear();
  first_attempt_ = false;
  stream_ = stream;
}

bool ClientLink::Withdraw() {
  const ScopedLock lock(lock_);
  const bool is_news = first_attempt_ || stream_ != nullptr;
  early_messages_.clear();
  first_attempt_ = false;
  stream_.reset();
  return is_news;
}

void ClientLink::Report(SocketStatus status) {
  CallReceiver([&](IZeltoSocketReceiver& receiver) { receiver.Status(status, 0, GetTickCount()); });
}

}  // namespace jxhist::jxsock
