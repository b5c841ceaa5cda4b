/*
 * Follows users from their request to an open trace and back to a clean stop, with a proxy that
 * can hold, fail or cut the server's replies. A user belongs to a master, which users of the same
 * trace share; a registration, an open database and an open trace are reached in that order, and
 * the user's event log records them. Several tests count requests or live masters to show what is
 * shared and what is sent in batches.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

#include "connection/lifetime.h"
#include "connection/test_master.h"
#include "values/exception.h"
#include "values/text.h"

namespace jxhist::test {
namespace {

using enum ConnectEvent;
using ::testing::ElementsAreArray;
using Events = std::vector<EventLog::Entry>;

using ConnectingTest = ConnectionFixture;

// A user that waits for its registration hears so at every pass.
Events WithoutRepeats(Events events) {
  // Only neighbours are merged, so a stage that came back later would still show. The two
  // kTraceOpen entries differ in their status and both stay.
  events.erase(std::unique(events.begin(), events.end()), events.end());
  return events;
}

TEST_F(ConnectingTest, ATraceUserHearsEveryStageInOrder) {
  const auto user = Connect(Name(u"flow"));
  ASSERT_TRUE(user->WaitUntilStarted());

  EXPECT_THAT(WithoutRepeats(user->events().entries()),
              ElementsAreArray(Events{{kTraceRequested},
                                      {kOpeningRegistration},
                                      {kRegistrationOpened},
                                      {kAwaitingRegistration},
                                      {kRegistered},
                                      {kOpeningDataBase},
                                      {kDataBaseOpen},
                                      {kOpeningTrace},
                                      {kTraceOpen},
                                      {kTraceOpen, ZELTO_S_NEW_TRACE}}));
  EXPECT_EQ(user->master()->key().server, proxy_.computer());
  EXPECT_EQ(user->master()->key().database, u"plant");
  EXPECT_TRUE(WaitUntil([&] { return proxy_.ConnectionCount() == 1; }))
      << "the registration connection stays open";
}

TEST_F(ConnectingTest, AnEventUserOpensNoTraceAndSharesNoMasterWithATraceUser) {
  // A direct connection skips the registration, so the log goes straight from the request to the
  // database.
  const auto events = ConnectEvents(Name(u"flow"), {.direct = true});
  ASSERT_TRUE(events->WaitUntilStarted());
  EXPECT_THAT(events->events().entries(),
              ElementsAreArray(Events{{kEventsRequested}, {kOpeningDataBase}, {kDataBaseOpen}}));
  EXPECT_EQ(proxy_.Count(RegistrationCode::kRegisterEvents), 0U);
  EXPECT_EQ(proxy_.Count(RequestCode::kOpenTraces), 0U);

  const auto trace = Connect(Name(u"flow"), {.direct = true});
  ASSERT_TRUE(trace->WaitUntilStarted());
  EXPECT_EQ(trace->master()->key().kind, MasterKind::kTrace);
  EXPECT_EQ(events->master()->key().kind, MasterKind::kEvents);
  // Masters of different kinds still share one open database, so the second user causes no second
  // open.
  EXPECT_EQ(proxy_.Count(RequestCode::kOpenDataBase), 1U);
}

TEST_F(ConnectingTest, ASecondUserConnectsWhenTheFirstLeavesHalfway) {
  for (const RequestCode step : {RequestCode::kOpenDataBase, RequestCode::kOpenTraces}) {
    SCOPED_TRACE(static_cast<int>(step));
    // The user of the round before must be gone, or this round would join its master instead of
    // starting at the first stage.
    ASSERT_TRUE(WaitUntilNothingIsLeft());
    proxy_.ClearRequests();
    // A step that keeps failing holds the master halfway, which gives the second user time to join
    // it.
    proxy_.Fail(Match(step).Always(), E_FAIL);
    auto first = Connect(Name(u"flow"), {.is_logger = true});
    ASSERT_TRUE(proxy_.WaitFor(step));
    const auto second = Connect(Name(u"flow"));
    ASSERT_TRUE(WaitUntil([&] { return first->master()->UserCount() == 2; }));

    // The master was created for a logger that now leaves. The remaining user has to inherit the
    // unfinished step and complete it.
    first.reset();
    proxy_.ClearRules();
    EXPECT_TRUE(second->WaitUntilStarted());
  }
}

TEST_F(ConnectingTest, AUserMayBeReleasedFromAnyOfItsCallbacks) {
  for (const ConnectEvent event :
       {kOpeningRegistration, kRegistrationOpened, kAwaitingRegistration, kRegistered,
        kOpeningDataBase, kDataBaseOpen, kOpeningTrace, kTraceOpen, kDisconnected}) {
    SCOPED_TRACE(static_cast<int>(event));
    // The callback owns the application's reference.
    TestUser* const user = NewUser().release();
    // The log is shared because the user may be destroyed by its own callback, while the entries
    // are read afterwards.
    const auto events = user->shared_events();
    user->On(event, [user] { user->Close(); });
    // HoldUser takes a reference for the request itself, so that a callback that closes the user
    // early does not destroy it during the call.
    ASSERT_EQ(Request(*HoldUser(*user), Name(u"flow")), S_OK);
    if (event == kDisconnected) {
      // Only a user that has got through can be disconnected, so the cut waits for the open trace.
      ASSERT_TRUE(events->WaitFor(kTraceOpen));
      proxy_.CutAll();
    }

    ASSERT_TRUE(WaitUntilNothingIsLeft());
    // The event that closed the user is the last one it hears.
    EXPECT_EQ(events->entries().back().event, event);
  }
}

TEST_F(ConnectingTest, TenThousandUsersConnectAtOnceInBatches) {
  constexpr int kUsers = 10'000;
  constexpr int kTraces = kUsers / 2;
  // The first open keeps the ConnectThread waiting while all the others arrive.
  proxy_.Hold(RequestCode::kOpenDataBase);
  std::vector<TestUserPtr> users;
  users.push_back(Connect(Name(u"first")));
  ASSERT_TRUE(proxy_.WaitForHeld());
  for (int i = 0; i < kUsers; ++i) {
    // The remainder gives each of the 5,000 names to two users.
    users.push_back(Connect(Name(u"t" + FromUtf8(std::to_string(i % kTraces)))));
  }
  proxy_.ReleaseHeld();

  for (const auto& user : users) ASSERT_TRUE(user->WaitUntilStarted());
  // One master per name and one for "first" make 5,001. The first user needs a registration and an
  // open of its own; the 10,000 that gathered behind it go out together, hence 2 of each.
  EXPECT_EQ(TestMaster::LiveCount(), kTraces + 1);
  EXPECT_EQ(proxy_.Count(RegistrationCode::kRegisterTraces), 2U);
  EXPECT_EQ(proxy_.Count(RequestCode::kOpenDataBase), 1U);
  EXPECT_EQ(proxy_.Count(RequestCode::kOpenTraces), 2U);
}

TEST_F(ConnectingTest, StartUpAndCleanUpRepeat) {
  for (int round = 0; round < 10; ++round) {
    auto user = Connect(Name(u"flow"));
    // Every other round ends while the user is still on its way.
    if (round % 2 == 0) {
      ASSERT_TRUE(user->WaitUntilStarted());
    }
    user.reset();
    StopLibrary();
    // Checked at once, as StopLibrary may return only after the masters are gone. The proxy can
    // notice the closed connections a little later, so their count is waited for.
    EXPECT_EQ(TestMaster::LiveCount(), 0);
    EXPECT_TRUE(WaitUntil([&] { return proxy_.ConnectionCount() == 0; }));
    // NewUser is passed without a call, as Throws runs it itself. While the library is stopped it
    // must refuse with E_UNEXPECTED.
    EXPECT_THAT(NewUser,
                testing::Throws<Exception>(testing::Property(&Exception::code, E_UNEXPECTED)));
    StartTestLibrary();
  }
}

}  // namespace
}  // namespace jxhist::test
