/*
 * Replaces the network with memory: whatever is sent is kept in sent_, and the test plays the
 * incoming side through Report, Deliver and Answer, which call the receiver directly on the test's
 * thread. Send runs on_send before it records the message, so an answer given inside on_send
 * arrives before sent() shows its request. Close drops the receiver, so nothing may be reported or
 * delivered after it.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "connection/keldrin_socket.h"
#include "support/hex.h"
#include "values/byte_writer.h"

namespace jxhist::test {

// A client socket without a network. The test plays its receiving thread.
class FakeClientSocket final : public Implements<IZeltoClientSocket> {
 public:
  // Makes fakes, and adds each to `made`.
  static ClientSocketFactory Factory(std::vector<ComPtr<FakeClientSocket>>& made) {
    // The factory keeps a reference to the vector, which must therefore outlive the manager that
    // holds the factory.
    return [&made](std::uint32_t, std::u16string_view, std::u16string_view, std::u16string_view,
                   IZeltoSocketReceiver* receiver, IZeltoClientSocket** socket) {
      // The vector keeps one reference and the caller gets a second, so a test can still inspect a
      // fake that its socket has let go.
      made.push_back(MakeCom<FakeClientSocket>(receiver));
      *socket = ComPtr(made.back()).Detach();
      return S_OK;
    };
  }

  explicit FakeClientSocket(IZeltoSocketReceiver* receiver) : receiver_(receiver) {}

  HRESULT Send(MessageBuffer* message, std::uint32_t /*timeout_ms*/) override {
    // Called without the lock, so on_send may read sent() or block while another thread does.
    const HRESULT result = on_send ? on_send(*message) : S_OK;
    const ScopedLock lock(lock_);
    // Recorded even when on_send failed, so failed attempts count in sent() too.
    sent_.push_back(*message);
    return result;
  }

  HRESULT SendTogether(std::span<MessageBuffer* const> messages,
                       std::uint32_t timeout_ms) override {
    for (MessageBuffer* message : messages) {
      if (const HRESULT result = Send(message, timeout_ms); Failed(result)) return result;
    }
    return S_OK;
  }

  void Close() override { receiver_.Reset(); }
  bool closed() const { return !receiver_; }

  std::vector<MessageBuffer> sent() const {
    const ScopedLock lock(lock_);
    return sent_;
  }

  void Report(SocketStatus status) { receiver_->Status(status, 0, 0); }

  void Reconnect() {
    Report(SocketStatus::kLost);
    Report(SocketStatus::kConnected);
  }

  // Delivers `id` followed by the bytes of `rest`.
  void Deliver(std::uint32_t id, std::string_view rest) {
    MessageBuffer message;
    ByteWriter(message).Write(id).WriteBytes(FromHex(rest));
    receiver_->Receive(&message);
  }

  void Answer(const MessageBuffer& request, std::string_view rest) {
    // The first four bytes of a request are its id, and repeating them is what leads the reply to
    // its caller.
    Deliver(ByteReader(request.Bytes()).Read<std::uint32_t>(), rest);
  }

  // Runs inside Send and gives its result.
  std::function<HRESULT(const MessageBuffer&)> on_send;

 private:
  ComPtr<IZeltoSocketReceiver> receiver_;
  mutable CriticalSection lock_;
  std::vector<MessageBuffer> sent_ GUARDED_BY(lock_);
};

}  // namespace jxhist::test
