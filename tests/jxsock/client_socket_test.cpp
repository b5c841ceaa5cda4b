#include "jxsock/client_socket.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <future>
#include <stdexcept>
#include <vector>

#include "jxhist/com_ptr.h"
#include "jxhist/implements.h"
#include "jxsock/frame_stream.h"
#include "jxsock/tcp_socket.h"
#include "platform/critical_section.h"
#include "platform/event.h"
#include "support/hex.h"
#include "values/text.h"

namespace jxhist::jxsock {
namespace {

using namespace std::chrono_literals;
using test::FromHex;
using test::Hex;

class Recorder final : public Implements<IZeltoSocketReceiver> {
 public:
  void Receive(MessageBuffer* message) override {
    Record(Hex(*message));
    if (on_receive) on_receive();
  }
  void Status(SocketStatus status, std::uint32_t, std::uint32_t) override {
    Record(status == SocketStatus::kConnected ? "connected" : "lost");
  }
  void Notify(std::uint32_t) override {}

  std::string Next() {
    const ScopedLock lock(lock_);
    while (calls_.empty()) changed_.Wait(lock_);
    std::string call = calls_.front();
    calls_.pop_front();
    return call;
  }

  std::function<void()> on_receive;

 private:
  void Record(const std::string& call) {
    const ScopedLock lock(lock_);
    calls_.push_back(call);
    changed_.NotifyAll();
  }

  CriticalSection lock_;
  Condition changed_;
  std::deque<std::string> calls_ GUARDED_BY(lock_);
};

class ClientSocketTest : public testing::Test {
 protected:
  void Open() { Open(listener_->port()); }

  void Open(std::uint16_t port) {
    const auto computer = FromUtf8(".:" + std::to_string(port));
    ASSERT_EQ(
        NewZeltoClientSocket(0, computer, u"Keldrin", kDatabaseKind, calls_.get(), socket_.Put()),
        S_OK);
  }

  std::unique_ptr<FrameStream> Answer(HelloAnswer answer = HelloAnswer::kAccepted) {
    auto stream = listener_->Accept();
    hello_ = DecodeHello(stream->Receive().value().Bytes()).value();
    stream->Send(std::vector{static_cast<std::uint8_t>(answer)});
    return stream;
  }

  std::unique_ptr<FrameStream> OpenAndAccept() {
    Open();
    auto stream = Answer();
    EXPECT_EQ(calls_->Next(), "connected");
    return stream;
  }

  HRESULT Send(ByteSpan bytes) {
    MessageBuffer message(bytes);
    return socket_->Send(&message, kNoTimeout);
  }

  std::unique_ptr<FrameListener> listener_ = FrameListener::Listen({"127.0.0.1", 0});
  ComPtr<Recorder> calls_ = MakeCom<Recorder>();
  ComPtr<IZeltoClientSocket> socket_;
  Hello hello_;
};

TEST_F(ClientSocketTest, SendsEarlyMessagesAndReconnectsAsItself) {
  calls_->on_receive = [] { throw std::runtime_error("must not end the thread"); };
  Open();
  EXPECT_EQ(Send(FromHex("01")), S_OK);
  auto server = Answer();
  const Hello first = hello_;
  EXPECT_TRUE(first.kind == u"KELDRIN" && first.service == u"Keldrin");
  EXPECT_EQ(Hex(server->Receive().value()), "01");
  server->Send(FromHex("02"));
  server->Send(FromHex("03"));
  server.reset();
  for (const char* call : {"connected", "02", "03", "lost"}) EXPECT_EQ(calls_->Next(), call);

  EXPECT_EQ(Send(FromHex("04")), ZELTO_E_DISCONNECTED);
  server = Answer();
  EXPECT_EQ(hello_.identity, first.identity);
  EXPECT_EQ(calls_->Next(), "connected");
  EXPECT_EQ(Send(FromHex("05")), S_OK);
  EXPECT_EQ(Hex(server->Receive().value()), "05");
}

TEST_F(ClientSocketTest, FailedAttemptsAreOneLossAndDropEarlyMessages) {
  Open();
  EXPECT_EQ(Send(FromHex("01")), S_OK);
  Answer(HelloAnswer::kRefused);
  Answer(HelloAnswer::kRefused);
  const auto server = Answer();
  for (const char* call : {"lost", "connected"}) EXPECT_EQ(calls_->Next(), call);
  EXPECT_EQ(Send(FromHex("02")), S_OK);
  EXPECT_EQ(Hex(server->Receive().value()), "02");
}

TEST_F(ClientSocketTest, APeerOfAnotherProtocolIsLostWithoutFallingSilent) {
  SetTiming({.silence = 1h});
  Address address{"127.0.0.1", 0};
  const TcpSocket listener = TcpSocket::Listen(address);
  Open(address.port);
  const TcpSocket peer = listener.Accept().value();
  ASSERT_TRUE(peer.Write(FromHex("48 54 54 50 2F")));  // "HTTP/"
  EXPECT_EQ(calls_->Next(), "lost");
}

TEST_F(ClientSocketTest, CloseInterruptsGreetingAndBackingOff) {
  SetTiming({.silence = 1h, .first_retry = 1h});
  Open();
  const auto mute_server = listener_->Accept();
  ASSERT_TRUE(mute_server->Receive());
  socket_->Close();
  EXPECT_FALSE(mute_server->Receive());
  EXPECT_EQ(Send(FromHex("01")), ZELTO_E_DISCONNECTED);

  listener_->Close();
  Open();
  EXPECT_EQ(calls_->Next(), "lost");
  socket_.Reset();
  EXPECT_EQ(calls_.Detach()->Release(), 0U);
}

TEST_F(ClientSocketTest, BacklogHoldsTheSenderBack) {
  const auto server = OpenAndAccept();
  ASSERT_EQ(Send(std::vector<std::uint8_t>(32 * 1024 * 1024)), S_OK);
  auto sent = std::async(std::launch::async, [&] { return Send(FromHex("01")); });
  EXPECT_EQ(sent.wait_for(100ms), std::future_status::timeout);
  EXPECT_TRUE(server->Receive());
  EXPECT_EQ(sent.get(), S_OK);
  socket_->Close();
  EXPECT_EQ(Hex(server->Receive().value()), "01");
}

TEST_F(ClientSocketTest, MessagesSentTogetherLeaveInOneWrite) {
  const auto server = OpenAndAccept();
  MessageBuffer first(FromHex("01"));
  MessageBuffer second(FromHex("02 03"));
  MessageBuffer empty;
  const std::array<MessageBuffer*, 2> with_empty{&first, &empty};
  EXPECT_EQ(socket_->SendTogether(with_empty, kNoTimeout), E_INVALIDARG);
  const std::array<MessageBuffer*, 2> both{&first, &second};
  ASSERT_EQ(socket_->SendTogether(both, kNoTimeout), S_OK);
  EXPECT_EQ(Hex(server->Receive().value()), "01");
  // The second came in the same read, and the one refused before them never left.
  EXPECT_TRUE(server->HasMessage());
  EXPECT_EQ(Hex(server->Receive().value()), "02 03");
  EXPECT_FALSE(server->HasMessage());
}

TEST_F(ClientSocketTest, CloseWaitsForARunningCallback) {
  Event resume;
  calls_->on_receive = [&] { resume.Wait(); };
  const auto server = OpenAndAccept();
  server->Send(FromHex("01"));
  server->Send(FromHex("02"));  // a second callback would never return
  EXPECT_EQ(calls_->Next(), "01");
  auto closed = std::async(std::launch::async, [&] { socket_->Close(); });
  EXPECT_FALSE(server->Receive());
  EXPECT_EQ(closed.wait_for(50ms), std::future_status::timeout);
  resume.Set();
}

TEST_F(ClientSocketTest, ACallbackMayCloseAndReleaseTheSocket) {
  Event opened;
  Event released;
  calls_->on_receive = [&] {
    opened.Wait();
    socket_->Close();
    socket_.Reset();
    released.Set();
  };
  const auto server = OpenAndAccept();
  opened.Set();
  server->Send(FromHex("01"));
  released.Wait();
  EXPECT_FALSE(server->Receive());
}

}  // namespace
}  // namespace jxhist::jxsock
