/*
 * Checks the receiver that copies queried events to a target and can then delete what it has
 * copied. The test calls OnData and OnNotify itself in place of the source, and reads the target's
 * requests from the flushes that the proxy has recorded. Each phase ends when its requests have
 * been answered, and a lost connection or a refused write decides the result.
 */
#include "events/receivers/archive_rx.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "harness/event_fixture.h"
#include "values/byte_reader.h"

namespace jxhist::test {
namespace {

using Phase = ArchiveRX::Phase;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// The test plays the answers. The target's own go to another receiver.
class ArchiveRXTest : public EventFixture {
 protected:
  ArchiveRXTest() { archive_->SetTarget(target_.object.get()); }

  void DeliverBatch(std::uint64_t first_id, std::uint32_t count) {
    std::vector<EventRecord> records;
    for (std::uint64_t id = first_id; id < first_id + count; ++id) {
      records.push_back({.mask = EventRecord::kEventId, .eventId = id});
    }
    archive_->OnData(0, EventsAnswer::kQueryRecords, count, records.data(), nullptr);
  }

  void Deliver(EventsAnswer code, std::initializer_list<std::uint32_t> tags = {0}) {
    for (const std::uint32_t tag : tags) archive_->OnData(tag, code, 0, nullptr, nullptr);
  }

  // The tag and the count of each such request that has been queued.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Sent(EventOpcode opcode) {
    Query(target_);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sent;
    // The requests are not cleared here, so a later call sees the earlier flushes again; filtering
    // by opcode keeps write and delete requests apart.
    for (const Message& flush : proxy_.Requests(RequestCode::kFlushEvents)) {
      // u32 database | u32 channel | entries of u8 opcode, u32 length, u32 reader, u32 tag, ...
      ByteReader entries(flush.body().subspan(8));
      while (entries.remaining() > 0) {
        const auto found = EventOpcode{entries.Read<std::uint8_t>()};
        // The entry gets a reader of its own, bounded by its length, so fields that are not read
        // here can't shift the next entry. subspan(4) skips the reader's id.
        ByteReader entry(entries.ReadBytes(entries.Read<std::uint32_t>()).subspan(4));
        // The tag is read in its own statement because the order in which function arguments are
        // evaluated is not fixed.
        const auto tag = entry.Read<std::uint32_t>();
        if (found == opcode) sent.emplace_back(tag, entry.Read<std::uint32_t>());
      }
    }
    return sent;
  }

  const TestEvents target_ = OpenEvents();
  const ComPtr<ArchiveRX> archive_ = MakeCom<ArchiveRX>();
};

// Ids 1 to 230 go out as 100, 100 and 30. The second batch, 200 to 230, brings nothing new, and
// the third, 221 to 260, adds 231 to 260, which makes 30 more. Id 1000 comes after the end of the
// query and is ignored.
TEST_F(ArchiveRXTest, SendsEachIdOnceInPiecesAndAwaitsEveryPiece) {
  DeliverBatch(1, 230);
  DeliverBatch(200, 31);
  DeliverBatch(221, 40);
  Deliver(EventsAnswer::kQueryEnded);
  DeliverBatch(1000, 1);
  EXPECT_THAT(Sent(EventOpcode::kWriteRecords),
              ElementsAre(Pair(0, 100), Pair(1, 100), Pair(2, 30), Pair(3, 30)));

  // Five answers for four pieces, but 0 and 1 are repeated and 2 is absent. Answers are thus
  // matched by tag; a plain count would end the phase too early.
  Deliver(EventsAnswer::kRecordsWritten, {0, 1, 0, 1, 3});
  EXPECT_FALSE(archive_->IsOver(Phase::kWrite));
  Deliver(EventsAnswer::kRecordsWritten, {2});
  EXPECT_TRUE(archive_->IsOver(Phase::kWrite));

  archive_->DeleteArchived();
  // Deletion has larger pieces: the 260 ids become 250 and 10, with tags from 0 again.
  EXPECT_THAT(Sent(EventOpcode::kDeleteEvents), ElementsAre(Pair(0, 250), Pair(1, 10)));
  Deliver(EventsAnswer::kEventsDeleted, {0});
  EXPECT_FALSE(archive_->IsOver(Phase::kDelete));
  Deliver(EventsAnswer::kEventsDeleted, {1});
  EXPECT_TRUE(archive_->IsOver(Phase::kDelete));
  EXPECT_EQ(archive_->result(), S_OK);
}

// After the loss even a full set of write answers doesn't count as success, and DeleteArchived
// sends nothing, so the source keeps its events.
TEST_F(ArchiveRXTest, NothingThatFollowsALossUndoesIt) {
  DeliverBatch(1, 1);
  archive_->OnNotify(ConnectEvent::kDisconnected, S_OK, 0);
  archive_->OnNotify(ConnectEvent::kReconnected, S_OK, 0);
  DeliverBatch(2, 1);
  Deliver(EventsAnswer::kQueryEnded);
  Deliver(EventsAnswer::kRecordsWritten, {0, 1});
  archive_->DeleteArchived();

  EXPECT_EQ(archive_->result(), ZELTO_E_DISCONNECTED);
  EXPECT_THAT(Sent(EventOpcode::kDeleteEvents), IsEmpty());
}

TEST_F(ArchiveRXTest, EndsWithAWriteThatTheTargetRefuses) {
  // The record claims one area but has no array, which WriteRecords refuses. No answer will ever
  // come for such a write, so the phase has to end at once, even without kQueryEnded.
  const EventRecord without_areas{.mask = EventRecord::kAreas, .areaCount = 1};
  archive_->OnData(0, EventsAnswer::kQueryRecords, 1, &without_areas, nullptr);

  EXPECT_TRUE(archive_->IsOver(Phase::kWrite));
  EXPECT_EQ(archive_->result(), E_INVALIDARG);
}

}  // namespace
}  // namespace jxhist::test
