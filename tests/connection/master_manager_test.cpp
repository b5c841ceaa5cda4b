/*
 * Checks how MasterManager shares masters by key and how its worker threads flush them, deliver
 * their messages and serve their reads. The fixture is itself the factory and makes ProbeMasters,
 * whose counters show what the workers did and whose hooks let a test block, throw or call back at
 * that point. Unless a test restarts the manager with other periods, logging passes come only when
 * it asks for one. The workers run alongside the test, so counts are waited for rather than read
 * at once.
 */
#include "connection/master_manager.h"

#include <gmock/gmock.h>

#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "connection/keldrin_socket_manager.h"
#include "connection/lifetime.h"
#include "connection/test_master.h"
#include "harness/settings.h"
#include "harness/wait.h"
#include "platform/event.h"
#include "platform/settings.h"
#include "support/temp_dir.h"
#include "values/trace_name.h"

namespace jxhist::test {
namespace {

// Counts the workers' calls, and lets a test run something inside each.
class ProbeMaster final : public TestMaster {
 public:
  using TestMaster::TestMaster;

  void Flush() override { Visit(flushes); }
  bool WantsRegularFlush() const override { return wants_flush; }
  bool HasReadRequests() const override { return reads > 0; }
  // Takes one read and tells whether more are left: from 2 it returns true, then false.
  bool ServeReadRequest() override { return --reads > 0; }
  void DeliverMessage(const MessageBuffer& /*message*/) override { Visit(messages); }
  void NotifyUsers(ConnectEvent event, HRESULT /*result*/, std::uint32_t /*extra*/) override {
    if (event == ConnectEvent::kDisconnected) ++losses;
  }
  void OnFinalRelease() override { on_final_release(); }

  std::atomic<int> flushes = 0;
  std::atomic<int> messages = 0;
  std::atomic<int> losses = 0;
  std::atomic<int> reads = 0;
  std::atomic<bool> wants_flush = true;
  std::function<void()> on_visit = [] {};
  std::function<void()> on_final_release = [] {};

 private:
  void Visit(std::atomic<int>& count) const {
    // Counted before the hook runs, so a test sees a visit that then blocks or throws.
    ++count;
    on_visit();
  }
};

class MasterManagerTest : public testing::Test, MasterFactory {
 protected:
  // Periods too long to run out during a test, which makes the number of passes exact.
  MasterManagerTest() { Restart(/*period=*/3'600'000, /*slow_period=*/2'000'000'000); }

  void Restart(int period, int slow_period) {
    // The old manager goes first and the settings are written before the new one is made, so that
    // it starts with them.
    manager_.reset();
    WriteSettings({{"Diagnostics", 1}, {"LogPeriod", period}, {"SlowLogPeriod", slow_period}});
    manager_.emplace(sockets_, static_cast<MasterFactory&>(*this));
  }

  ComPtr<MasterBase> CreateMaster(MasterManager& manager, const MasterKey& key) override {
    return ComPtr<MasterBase>(new ProbeMaster(manager, key));
  }

  ComPtr<ProbeMaster> Get(const MasterKey& key) {
    auto master = key.kind == MasterKind::kTrace ? manager_->GetPageMaster(key, is_new_)
                                                 : manager_->GetEventMaster(key, is_new_);
    // Hands the reference over through the cast without changing the count. The cast holds because
    // CreateMaster makes nothing but ProbeMasters.
    return ComPtr<ProbeMaster>::Adopt(static_cast<ProbeMaster*>(master.Detach()));
  }
  ComPtr<ProbeMaster> Get(const char16_t* name) { return Get({.name = name}); }

  // Declared before the manager that uses it, and so destroyed after it.
  KeldrinSocketManager sockets_;
  std::optional<MasterManager> manager_;
  bool is_new_ = false;
};

TEST_F(MasterManagerTest, EqualKeysOfOneKindShareAMaster) {
  using enum MasterKind;
  const auto master = Get({kTrace, u"tank.level", u"host", u"plant"});
  EXPECT_TRUE(is_new_);
  // Quotes, separator and case differ, yet it is the same key.
  EXPECT_EQ(Get({kTrace, u"'Tank'\\LEVEL", u"HOST", u"Plant"}), master);
  EXPECT_FALSE(is_new_);

  // Each key differs from the first in one field. The masters made here are dropped at once, which
  // is why only one is alive at the end.
  for (const MasterKey& key : {MasterKey{kEvents, u"tank.level", u"host", u"plant"},
                               MasterKey{kTrace, u"tank.flow", u"host", u"plant"},
                               MasterKey{kTrace, u"tank.level", u"other", u"plant"},
                               MasterKey{kTrace, u"tank.level", u"host", u"other"}}) {
    EXPECT_NE(Get(key), master);
    EXPECT_TRUE(is_new_);
  }
  EXPECT_EQ(TestMaster::LiveCount(), 1);
}

TEST(MasterOrderTest, NamesSortAsTraceNamesDo) {
  const std::vector<std::u16string> names = {u"",      u"a",    u"'a'",        u"a.b",
                                             u"A\\B",  u"a-b",  u"ab",         u"'ab'",
                                             u"'a.b'", u"a.b.", u"\\\\h\\p\\a"};
  // Compares every pair in both directions, and each name with itself, so keys that TraceName
  // holds equal must be equal here too.
  for (const std::u16string& a : names) {
    for (const std::u16string& b : names) {
      EXPECT_EQ(MasterOrder({.name = a}) <=> MasterOrder({.name = b}),
                TraceName::Compare(a, b) <=> 0);
    }
  }
}

TEST_F(MasterManagerTest, AnErasedMasterLeavesItsSuccessorInPlace) {
  auto erased = Get(u"a");
  manager_->EraseMaster(*erased);
  const auto successor = Get(u"a");
  EXPECT_NE(successor, erased);
  // The old master dies after its key was given to another; it must not take the new entry with
  // it.
  erased.Reset();
  EXPECT_EQ(Get(u"a"), successor);
}

TEST_F(MasterManagerTest, ADyingMasterIsNotFoundAndBlocksNobody) {
  auto master = Get(u"a");
  is_new_ = false;
  // Another thread asks for the same key while the master is dying. The join would hang if the
  // manager kept its lock during the final release.
  master->on_final_release = [this] { std::thread([this] { Get(u"a"); }).join(); };
  master.Reset();
  EXPECT_TRUE(is_new_);
}

TEST_F(MasterManagerTest, AFastPassSkipsIdleMastersAndNoPassStopsAtAFailure) {
  const auto failing = Get(u"a");
  const auto idle = Get(u"b");
  const auto events = Get({.kind = MasterKind::kEvents, .name = u"a"});
  failing->on_visit = [] { throw std::runtime_error("flush"); };
  idle->wants_flush = false;

  for (int pass = 1; pass <= 2; ++pass) {
    manager_->WakeLoggingThread();
    // The events master is reached in both passes although another master throws in each, so a
    // failure ends neither the pass nor the thread.
    ASSERT_TRUE(WaitUntil([&] { return events->flushes == pass; }));
  }
  EXPECT_EQ(idle->flushes, 0);
  // A slow pass also flushes masters that do not want regular flushes, and the failing master's
  // exception must not come out of this call.
  manager_->FlushLoggers(/*fast=*/false);
  EXPECT_EQ(idle->flushes, 1);
}

TEST_F(MasterManagerTest, EverySixthPassIsSlowAndIsLogged) {
  // With a slow period of five normal ones, passes 6 and 12 are slow: pass / 6 gives 0 up to pass
  // 5, 1 from pass 6 and 2 at pass 12.
  Restart(/*period=*/3'600'000, /*slow_period=*/5 * 3'600'000);
  const auto idle = Get(u"a");
  const auto busy = Get(u"b");
  idle->wants_flush = false;
  for (int pass = 1; pass <= 12; ++pass) {
    manager_->WakeLoggingThread();
    ASSERT_TRUE(WaitUntil([&] { return busy->flushes == pass; }));
    // Read as soon as busy's count has risen, which relies on "a" being visited before "b".
    EXPECT_EQ(idle->flushes, pass / 6);
  }
  // The last log line may still be in the making when the flush is seen, so the thread is stopped
  // before the log is read.
  manager_->StopThreads();

  const std::string log = test::ReadFile(SettingsDirectory() / "ZELTO.LOG");
  EXPECT_THAT(log, testing::ContainsRegex("(T=[^\n]* Flush time: [0-9]+ ms\r\n){2}$"));
}

TEST_F(MasterManagerTest, TheLoggingThreadRunsByItselfButNeverSpins) {
  Restart(/*period=*/0, /*slow_period=*/2'000'000'000);
  // Taken before the master exists, so the time covers all its flushes. More than 50 in less than
  // 50 ms would mean a thread that runs without pausing.
  const auto start = std::chrono::steady_clock::now();
  const auto master = Get(u"a");
  ASSERT_TRUE(WaitUntil([&] { return master->flushes > 50; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST_F(MasterManagerTest, StoppingWaitsForTheFlushUnderWay) {
  Event proceed;
  const auto master = Get(u"a");
  master->on_visit = [&] { proceed.Wait(); };
  manager_->WakeLoggingThread();
  ASSERT_TRUE(WaitUntil([&] { return master->flushes == 1; }));

  const auto stopped = std::async(std::launch::async, [this] { manager_->StopThreads(); });
  EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  // Lets the flush end; the destructor of stopped then waits for StopThreads before proceed goes
  // away.
  proceed.Set();
}

TEST_F(MasterManagerTest, WhatQueuesUpBehindABusyMasterIsDeliveredUnlessItsMasterIsGone) {
  Event proceed;
  const auto busy = Get(u"busy");
  // Holds the delivering thread inside this master, so everything sent below piles up in the
  // queue.
  busy->on_visit = [&] { proceed.Wait(); };
  busy->ProcessMessage({});
  ASSERT_TRUE(WaitUntil([&] { return busy->messages == 1; }));

  // The only reference ends with this statement, so the master is gone before its message comes
  // up.
  Get(u"gone")->ProcessMessage({});
  const auto failing = Get(u"failing");
  failing->on_visit = [] { throw std::runtime_error("message"); };
  failing->ProcessMessage({});
  failing->ProcessMessage({});
  const auto last = Get(u"last");
  // Users hear of the first loss only: the reconnect does not count while the link is closed, so
  // the second loss brings nothing new.
  last->MasterBase::StatusReport(ConnectionState::kLost);
  last->ReportReconnected();  // but its link is not open
  last->MasterBase::StatusReport(ConnectionState::kLost);
  // Queued last, so its delivery shows that all before it has been dealt with.
  last->ProcessMessage({});

  proceed.Set();
  ASSERT_TRUE(WaitUntil([&] { return last->messages == 1; }));
  EXPECT_EQ(failing->messages, 2);
  EXPECT_EQ(last->losses, 1);
}

TEST_F(MasterManagerTest, ReadsAreServedUntilNoneIsLeft) {
  const auto many = Get(u"a");
  const auto few = Get(u"b");
  many->reads = 1000;
  few->reads = 1;
  // One wake has to be enough for all 1001 reads.
  manager_->WakeReadThread();
  EXPECT_TRUE(WaitUntil([&] { return many->reads == 0 && few->reads == 0; }));
}

TEST_F(MasterManagerTest, MastersComeAndGoUnderTheWorkers) {
  Restart(/*period=*/1, /*slow_period=*/2'000'000'000);
  const auto churn = [this] {
    for (int i = 0; i < 2000; ++i) {
      bool is_new = false;
      // The master may be dropped as soon as its message is queued, so delivery, flushing, lookup
      // by other threads and destruction all meet on two keys.
      manager_->GetPageMaster({.name = i % 2 == 0 ? u"a" : u"b"}, is_new)->ProcessMessage({});
    }
  };
  std::vector<std::jthread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back(churn);
  threads.clear();
  // Ends the workers and the queue before the count, as either could still hold a master.
  manager_.reset();
  EXPECT_EQ(TestMaster::LiveCount(), 0);
}

TEST(MasterUserTest, AClosingUserLeavesItsMasterAndCannotComeBack) {
  StartTestLibrary();
  {
    bool is_new = false;
    const auto master = LibraryRef().masters().GetPageMaster({.name = u"a"}, is_new);
    TestUserPtr user = NewUser();
    // Keeps the object reachable after its owner has closed it, so the calls below meet a closed
    // user and not a deleted one.
    const UserRef<TestUser> held = HoldUser(*user);
    ASSERT_TRUE(user->Bind(*master) && master->AttachUser(*user, false, {}));

    user.reset();
    EXPECT_EQ(master->UserCount(), 0u);
    EXPECT_FALSE(held->Bind(*master));
    EXPECT_FALSE(master->AttachUser(*held, false, {}));
    // A closed user hears nothing more, so its event log stays empty.
    held->Tell(ConnectEvent::kDisconnected);
    EXPECT_THAT(held->events().entries(), testing::IsEmpty());
  }
  // The references ended with the block above; one still held would keep this stop waiting.
  StopLibrary();
  EXPECT_EQ(TestUser::LiveCount() + TestMaster::LiveCount(), 0);
}

}  // namespace
}  // namespace jxhist::test
