#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "connection/database_link.h"
#include "connection/library_ref.h"
#include "harness/event_fixture.h"
#include "harness/socket_probe.h"
#include "jxsock/framing.h"

namespace jxhist::test {
namespace {

using namespace std::chrono_literals;

constexpr jxsock::Timing kQuick{.heartbeat = 50ms, .silence = 1500ms};
// How long a thread that must pause is given to prove that it does not.
constexpr auto kMoment = 100ms;
// Together half as much again as the library reads ahead.
constexpr std::uint32_t kRecords = 192;
constexpr std::size_t kTextSize = 16 * 1024;
constexpr std::size_t kAnswerBytes = kRecords * kTextSize * sizeof(char16_t);

class SlowReceiverTest : public EventFixture {
 protected:
  SlowReceiverTest() { jxsock::SetTiming(kQuick); }
  ~SlowReceiverTest() override { jxsock::SetTiming({}); }
};

TEST_F(SlowReceiverTest, PausesReadingWithoutLosingTheConnectionOrHoldingUpRequestsOrClosing) {
  const LibraryRef library;
  SocketProbe probe;
  DatabaseLink link(library.sockets(), proxy_.computer(), u"other");
  ASSERT_EQ(link.Connect(&probe), S_OK);

  // The marker follows the last batch, while the receiver is still busy with the first.
  std::atomic<bool> marker_sent = false;
  proxy_.Rewrite(Match([](const Message& message) {
                   return message.code() ==
                          static_cast<std::uint8_t>(EventMessageCode::kQueryEnded);
                 }),
                 [&](const Message& end) {
                   proxy_.Inject(probe.Marker());
                   marker_sent = true;
                   return end.bytes;
                 });
  // Opened first, because a query queued before the object's name is resolved takes that name as
  // its process, and the written records have none.
  TestEvents events = OpenEvents();
  events.receiver->on_data = [&, first = true](std::span<const EventRecord> batch) mutable {
    if (batch.empty() || !std::exchange(first, false)) return;
    EXPECT_TRUE(WaitUntil([&] { return marker_sent.load(); }));
    EXPECT_FALSE(WaitUntil([&] { return probe.markers_read() > 0; }, 2 * kQuick.silence));
    EXPECT_EQ(link.OpenDataBase(/*read_only=*/false), S_OK);
    EXPECT_EQ(probe.markers_read(), 1);
  };

  const std::u16string text(kTextSize, u'\u2103');
  const std::vector records(kRecords,
                            EventRecord{.mask = EventRecord::kEventTime | EventRecord::kDescription,
                                        .time = 1,
                                        .description = text.c_str()});
  ASSERT_EQ(events->WriteRecords(1, kRecords, records.data()), S_OK);
  EXPECT_THAT(Query(events, {.flags = EventFilter::kProcess, .process = u"*"}),
              testing::SizeIs(kRecords));
  EXPECT_EQ(events.events().Count(ConnectEvent::kDisconnected), 0U);
  events.Release();
  // A worker thread may be the last to let go of the object's channel. The channel then gives its
  // database back with a request, and the socket reads on while that is being sent.
  ASSERT_TRUE(proxy_.WaitFor(RequestCode::kReleaseDataBase));

  // Reading goes on when the messages have been delivered, and closing ends a pause too.
  const auto pause = [&] {
    const int both_read = probe.markers_read() + 2;
    ReceiveThrottle::Ticket undelivered = link.CountUndelivered(kAnswerBytes);
    proxy_.Inject(probe.Marker());
    proxy_.Inject(probe.Marker());
    EXPECT_FALSE(WaitUntil([&] { return probe.markers_read() == both_read; }, kMoment));
    return undelivered;
  };
  pause().reset();
  EXPECT_TRUE(WaitUntil([&] { return probe.markers_read() == 3; }));

  const ReceiveThrottle::Ticket never_delivered = pause();
  link.Close();
  EXPECT_TRUE(WaitUntil([&] { return proxy_.ConnectionCount() == 0; }));
}

}  // namespace
}  // namespace jxhist::test
