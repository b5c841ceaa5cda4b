#include "jxsock/frame_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "jxsock/tcp_socket.h"
#include "support/hex.h"

namespace jxhist::jxsock {
namespace {

using namespace std::chrono_literals;
using test::FromHex;
using test::Hex;

constexpr Timing kQuick{.heartbeat = 20ms, .silence = 500ms};
constexpr std::size_t kMoreThanTheNetworkHolds = 32 * 1024 * 1024;

class FrameStreamTest : public testing::Test {
 protected:
  // A test that changes the timing leaves the next its own.
  ~FrameStreamTest() override { SetTiming(timing_before_); }

  Address address() const { return {"localhost", listener_->port()}; }
  // A peer that sends only the bytes it is given.
  TcpSocket ConnectRaw() const { return TcpSocket::Connect(address(), 10s, {}).value(); }

  static std::string ReadRaw(const TcpSocket& socket, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::uint8_t& byte : bytes) EXPECT_EQ(socket.Read({&byte, 1}), 1U);
    return Hex(bytes);
  }

  const Timing timing_before_ = CurrentTiming();
  std::unique_ptr<FrameListener> listener_ = FrameListener::Listen({"127.0.0.1", 0});
};

TEST_F(FrameStreamTest, SpeaksTheFraming) {
  const TcpSocket peer = ConnectRaw();
  const auto stream = listener_->Accept();
  ASSERT_TRUE(stream->Send(FromHex("01 02")));
  EXPECT_EQ(ReadRaw(peer, 6), "02 00 00 00 01 02");

  // A heartbeat, a message, and a length that is split between two reads.
  peer.Write(FromHex("00000000 01000000 11 0200"));
  EXPECT_EQ(Hex(stream->Receive().value()), "11");
  peer.Write(FromHex("0000 2233 FFFFFFFF 44"));
  EXPECT_EQ(Hex(stream->Receive().value()), "22 33");
  peer.Shutdown();
  EXPECT_FALSE(stream->Receive());
  EXPECT_FALSE(stream->Send(FromHex("01")));
}

TEST_F(FrameStreamTest, KnowsWhetherTheNextMessageHasComeWhole) {
  const TcpSocket peer = ConnectRaw();
  const auto stream = listener_->Accept();
  peer.Write(FromHex("01000000 11 02000000 22"));
  EXPECT_EQ(Hex(stream->Receive().value()), "11");
  EXPECT_FALSE(stream->HasMessage());
  peer.Write(FromHex("33 01000000 44"));
  EXPECT_EQ(Hex(stream->Receive().value()), "22 33");
  EXPECT_TRUE(stream->HasMessage());
  EXPECT_EQ(Hex(stream->Receive().value()), "44");
  EXPECT_FALSE(stream->HasMessage());
}

TEST_F(FrameStreamTest, GatheredMessagesWaitForTheNextOrForAPush) {
  // Without heartbeats, and with a keeper that looks so seldom that nothing held goes by itself
  // while the test looks, however slowly it runs.
  SetTiming({.heartbeat = 1h, .silence = 1h});
  const TcpSocket peer = ConnectRaw();
  const auto stream = listener_->Accept();
  const auto nothing_arrives = [&] {
    std::this_thread::sleep_for(50ms);
    return peer.Unread() == 0;
  };
  stream->Gather(true);
  ASSERT_TRUE(stream->Send(FromHex("01")));
  ASSERT_TRUE(stream->Send(FromHex("02")));
  EXPECT_TRUE(nothing_arrives());
  stream->Push();
  EXPECT_EQ(ReadRaw(peer, 10), "01 00 00 00 01 01 00 00 00 02");

  ASSERT_TRUE(stream->Send(FromHex("03")));
  EXPECT_TRUE(nothing_arrives());
  stream->Gather(false);
  ASSERT_TRUE(stream->Send(FromHex("04")));
  EXPECT_EQ(ReadRaw(peer, 10), "01 00 00 00 03 01 00 00 00 04");

  // Nobody has to push what was sent last: it goes by itself, soon, or with the connection's end.
  SetTiming({.heartbeat = 1h, .silence = kQuick.silence});
  const TcpSocket quick_peer = ConnectRaw();
  const auto quick = listener_->Accept();
  quick->Gather(true);
  ASSERT_TRUE(quick->Send(FromHex("05")));
  EXPECT_EQ(ReadRaw(quick_peer, 5), "01 00 00 00 05");
  ASSERT_TRUE(quick->Send(FromHex("06")));
  quick->Shutdown();
  EXPECT_EQ(ReadRaw(quick_peer, 5), "01 00 00 00 06");
}

TEST_F(FrameStreamTest, BacklogGoesOutInOrder) {
  const auto sender = FrameStream::Connect(address());
  const auto receiver = listener_->Accept();
  std::vector<std::uint8_t> large(kMoreThanTheNetworkHolds);
  for (std::size_t i = 0; i < large.size(); i += 251) large[i] = static_cast<std::uint8_t>(i);
  ASSERT_TRUE(sender->Send(large));
  for (std::uint8_t i = 0; i < 100; ++i) ASSERT_TRUE(sender->Send({&i, 1}));
  EXPECT_GT(sender->Backlog(), 0U);

  EXPECT_TRUE(std::ranges::equal(receiver->Receive().value().Bytes(), large));
  for (std::uint8_t i = 0; i < 100; ++i) EXPECT_EQ(Hex(receiver->Receive().value()), Hex({&i, 1}));
  EXPECT_TRUE(sender->WaitForBacklog(0));
}

TEST_F(FrameStreamTest, FrozenPeerEndsEveryWait) {
  SetTiming(kQuick);
  // Heartbeats that are left unread are no lasting sign of life, even if they crowd the input.
  for (const std::size_t unread : {4U, 8192U}) {
    SCOPED_TRACE(unread);
    const TcpSocket peer = ConnectRaw();
    const auto stream = listener_->Accept();
    EXPECT_EQ(ReadRaw(peer, 4), "00 00 00 00");
    ASSERT_EQ(peer.Write(std::vector<std::uint8_t>(unread)), unread);

    stream->Send(std::vector<std::uint8_t>(kMoreThanTheNetworkHolds));
    EXPECT_FALSE(stream->WaitForBacklog(0));
    EXPECT_FALSE(stream->Receive());
  }
}

TEST_F(FrameStreamTest, BusyOwnersKeepTheirConnection) {
  const std::vector<std::uint8_t> large(kMoreThanTheNetworkHolds);
  SetTiming(kQuick);
  const auto sender = FrameStream::Connect(address());
  const auto receiver = listener_->Accept();
  ASSERT_TRUE(sender->Send(large));
  std::this_thread::sleep_for(3 * kQuick.silence);
  EXPECT_EQ(receiver->Receive().value().Size(), large.size());
}

TEST_F(FrameStreamTest, LastMessagesOutliveAFailedSend) {
  auto client = FrameStream::Connect(address());
  const auto server = listener_->Accept();
  client->Send(FromHex("01"));
  client.reset();
  while (server->Send(FromHex("02"))) std::this_thread::yield();
  EXPECT_EQ(Hex(server->Receive().value()), "01");
  EXPECT_FALSE(server->Receive());
}

TEST_F(FrameStreamTest, ListenerGivesItsPortBackAtOnce) {
  const Address taken{"127.0.0.1", listener_->port()};
  EXPECT_THROW(FrameListener::Listen(taken), std::system_error);
  const auto client = FrameStream::Connect(taken);
  listener_->Accept().reset();

  std::jthread accepting([&] { EXPECT_EQ(listener_->Accept(), nullptr); });
  listener_->Close();
  accepting.join();
  EXPECT_EQ(FrameStream::Connect(taken), nullptr);
  EXPECT_NO_THROW(FrameListener::Listen(taken));
}

}  // namespace
}  // namespace jxhist::jxsock
