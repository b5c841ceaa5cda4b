/*
 * Checks KeldrinSocket's handling of replies, losses, failed sends and receivers while several
 * threads are at work. Requests block their callers, so StartRequest runs them on other threads
 * and returns only when the fake has recorded them. From then on the test thread plays the network
 * and decides when answers and losses arrive. Many checks rest on connection ids: a request made
 * for an earlier connection must fail rather than go out on the present one.
 */
#include "connection/keldrin_socket.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <new>
#include <thread>

#include "connection/diagnostics.h"
#include "connection/fake_client_socket.h"
#include "connection/keldrin_socket_manager.h"
#include "harness/wait.h"

namespace jxhist {
namespace {

using test::FakeClientSocket;
using test::WaitUntil;

// How long a call that must block is given to prove that it does not.
constexpr std::chrono::milliseconds kMoment{50};

class MockReceiver : public SocketReceiver {
 public:
  virtual ~MockReceiver() = default;
  MOCK_METHOD(void, StatusReport, (ConnectionState), (override));
  MOCK_METHOD(void, ProcessMessage, (const MessageBuffer&), (override));
};

class KeldrinSocketTest : public testing::Test {
 protected:
  KeldrinSocketTest() { EXPECT_EQ(manager_.GetSocket(u"plant", socket_), S_OK); }
  ~KeldrinSocketTest() override { manager_.ReleaseSocket(socket_); }

  FakeClientSocket& client() { return *clients_.back(); }

  Reply Request(ConnectionId connection) {
    MessageBuffer request = NewRequest(RequestCode::kOpenDataBase);
    return socket_->Request(request, connection);
  }
  Reply Request() { return Request(socket_->connection()); }

  // Returns once the request has been sent.
  std::future<Reply> StartRequest() {
    // Counted before the thread starts, so the wait ends with this request and not an earlier one.
    // It also fixes the order: the first started is sent()[0], the second sent()[1].
    const std::size_t before = client().sent().size();
    auto reply = std::async(std::launch::async, [this] { return Request(); });
    EXPECT_TRUE(WaitUntil([&] { return client().sent().size() > before; }));
    return reply;
  }

  std::vector<ComPtr<FakeClientSocket>> clients_;
  KeldrinSocketManager manager_{FakeClientSocket::Factory(clients_)};
  ComPtr<KeldrinSocket> socket_;
  // Strict, so a call that no expectation covers fails the test; several tests use this to show
  // that a receiver is left alone.
  testing::StrictMock<MockReceiver> receiver_;
};

TEST_F(KeldrinSocketTest, RepliesFindTheirCallersInAnyOrderAndStraysAreDropped) {
  auto first = StartRequest();
  auto second = StartRequest();
  // Three strays follow: a message too short for an id, an id that nobody waits for, and a second
  // answer to a request already answered. The byte FF would show up if one of them reached a
  // caller.
  MessageBuffer empty;
  socket_->Receive(&empty);
  client().Deliver(NewObjectId(), "02 00 FF");
  client().Answer(client().sent()[1], "02 00 02");
  client().Answer(client().sent()[1], "02 00 FF");
  client().Answer(client().sent()[0], "02 00 01");
  EXPECT_EQ(first.get().body().Read<std::uint8_t>(), 1);
  EXPECT_EQ(second.get().body().Read<std::uint8_t>(), 2);
}

TEST_F(KeldrinSocketTest, LossFailsRequestsBeforeReceiversHearOfIt) {
  socket_->RegisterReceiver(receiver_);
  // No loss came before, so this must not be reported; the strict mock has no expectation yet and
  // would fail.
  client().Report(SocketStatus::kConnected);
  const ConnectionId old = socket_->connection();
  const std::int32_t losses = DiagnosticCounters::Of(DiagnosticCounter::kDS);
  auto pending = StartRequest();
  EXPECT_CALL(receiver_, StatusReport(ConnectionState::kLost)).WillOnce([&] {
    // get() would block here for good if receivers were told before the waiting requests had been
    // failed.
    EXPECT_EQ(pending.get().result(), ZELTO_E_DISCONNECTED);
    EXPECT_EQ(DiagnosticCounters::Of(DiagnosticCounter::kDS), losses + 1);
  });
  client().Report(SocketStatus::kLost);
  EXPECT_EQ(Request().result(), ZELTO_E_DISCONNECTED);

  EXPECT_CALL(receiver_, StatusReport(ConnectionState::kBack));
  client().Report(SocketStatus::kConnected);
  EXPECT_EQ(Request(old).result(), ZELTO_E_DISCONNECTED);
  MessageBuffer release = NewRequest(RequestCode::kReleaseTrace);
  socket_->Post(release, old);
  // Still only the first request: neither the ones refused nor the Post with the old id reached
  // the client socket.
  EXPECT_EQ(client().sent().size(), 1U);
  socket_->Post(release, socket_->connection());
  EXPECT_EQ(test::Hex(client().sent().back()), "00 00 00 00 37");
}

TEST_F(KeldrinSocketTest, FailedSendFailsEveryRequestOfItsOwnConnectionOnly) {
  auto pending = StartRequest();
  client().on_send = [](const MessageBuffer&) { return E_FAIL; };
  // One failed send ends the whole connection, so the request already waiting gets the same error.
  EXPECT_EQ(Request().result(), E_FAIL);
  EXPECT_EQ(pending.get().result(), E_FAIL);
  EXPECT_EQ(socket_->connection(), kNoConnection);

  client().Reconnect();
  // The connection is replaced while Send is still running, so its failure belongs to the old one
  // and must leave the new one up.
  client().on_send = [this](const MessageBuffer&) {
    client().Reconnect();
    return E_FAIL;
  };
  EXPECT_EQ(Request().result(), ZELTO_E_DISCONNECTED);
  EXPECT_NE(socket_->connection(), kNoConnection);
}

// Lack of memory says nothing about the connection, so the request already waiting can still be
// answered.
TEST_F(KeldrinSocketTest, SendWithoutMemoryFailsOnlyItsOwnRequest) {
  auto pending = StartRequest();
  client().on_send = [](const MessageBuffer&) { return E_OUTOFMEMORY; };
  EXPECT_EQ(Request().result(), E_OUTOFMEMORY);
  client().Answer(client().sent()[0], "02 00");
  EXPECT_EQ(pending.get().result(), S_OK);
  EXPECT_NE(socket_->connection(), kNoConnection);
}

TEST_F(KeldrinSocketTest, NextConnectionWaitsForASendUnderWay) {
  // Declared outside on_send because the future's destructor waits for its task, and that task
  // cannot finish before on_send returns.
  std::future<void> reconnect;
  client().on_send = [&](const MessageBuffer&) {
    // Needs a thread of its own: a reconnect made inside Send by the sending thread goes through,
    // as the failed-send test relies on.
    reconnect = std::async(std::launch::async, [this] { client().Reconnect(); });
    EXPECT_EQ(reconnect.wait_for(kMoment), std::future_status::timeout);
    return S_OK;
  };
  EXPECT_EQ(Request().result(), ZELTO_E_DISCONNECTED);
}

// The callers keep sending while connections are lost under them, so requests meet a loss at many
// different points. No answer is ever given, so the one permitted result is a disconnect.
TEST_F(KeldrinSocketTest, NoRequestIsLeftWaitingByLossesOrByDie) {
  std::atomic<bool> stop = false;
  std::vector<std::jthread> callers(4);
  for (auto& caller : callers) {
    caller = std::jthread([&] {
      while (!stop) EXPECT_EQ(Request().result(), ZELTO_E_DISCONNECTED);
    });
  }
  while (client().sent().size() < 200) client().Reconnect();
  socket_->Die();
  stop = true;
  // Joins the callers, and would hang if a request were still waiting after Die.
  callers.clear();

  EXPECT_TRUE(client().closed());
  // Goes to the socket directly, as the closed fake has no receiver left. A late connect must not
  // revive a dead socket.
  socket_->Status(SocketStatus::kConnected, 0, 0);
  EXPECT_EQ(Request().result(), ZELTO_E_DISCONNECTED);
}

TEST_F(KeldrinSocketTest, UnregisterWaitsForTheCallUnderWayAndNoneFollows) {
  socket_->RegisterReceiver(receiver_);
  // Outside the callback for the same reason as above: its destructor would wait for an unregister
  // that waits for the callback.
  std::future<void> unregister;
  EXPECT_CALL(receiver_, ProcessMessage).WillOnce([&] {
    unregister = std::async(std::launch::async, [this] { socket_->UnregisterReceiver(receiver_); });
    EXPECT_EQ(unregister.wait_for(kMoment), std::future_status::timeout);
  });
  client().Deliver(receiver_.receiver_id(), "51");
  unregister.get();
  // The receiver expects a single call, so this message or the reconnect after it would fail the
  // test if it got through.
  client().Deliver(receiver_.receiver_id(), "51");
  client().Reconnect();
}

TEST_F(KeldrinSocketTest, ReceiverThatLeavesOrThrowsDoesNotSilenceTheNext) {
  MockReceiver next;
  socket_->RegisterReceiver(receiver_);
  socket_->RegisterReceiver(next);
  // A receiver may unregister from inside its own call without waiting for itself, and what it
  // throws must not keep the report from the next one.
  EXPECT_CALL(receiver_, StatusReport).WillOnce([this] {
    socket_->UnregisterReceiver(receiver_);
    throw std::bad_alloc();
  });
  EXPECT_CALL(next, StatusReport(ConnectionState::kLost));
  client().Report(SocketStatus::kLost);
}

}  // namespace
}  // namespace jxhist
