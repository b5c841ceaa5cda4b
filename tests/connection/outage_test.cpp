/*
 * Takes whole connections through cuts, restarts, silence and bad replies, with a proxy between
 * library and server that acts on chosen requests. Each test then expects the same: users get
 * started in the end without help, and no use of a database is left behind on the server.
 * ExpectTheDatabaseIsReleased checks the latter by dropping all users and looking for the release
 * of their handle. Proxy rules are set before the users connect, so that the first matching
 * request already meets them.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "connection/test_master.h"
#include "jxsock/frame_stream.h"
#include "support/hex.h"
#include "values/byte_writer.h"

namespace jxhist::test {
namespace {

using namespace std::chrono_literals;
using enum ConnectEvent;

class OutageTest : public ConnectionFixture {
 protected:
  // A user of another database keeps the socket open, so that a use of "plant" which is never given
  // back shows as a missing release.
  void ExpectTheDatabaseIsReleased(std::vector<TestUserPtr> users) {
    // The users passed in must be at least one, all of the same database, and nobody else may hold
    // on to it.
    const auto keeper = ConnectEvents(Name(u"alarms", u"other"));
    ASSERT_TRUE(keeper->WaitUntilStarted());
    // A user can be started while its link is being opened again, so the handle is read only once
    // every link is open.
    for (const auto& user : users) {
      ASSERT_TRUE(WaitUntil([&] { return user->master()->link().IsOpen(); }));
    }
    // Read before the users go, since it is needed to tell that the release names the handle last
    // in use.
    const std::uint32_t handle = users.front()->master()->link().handle().value;
    EXPECT_EQ(proxy_.Count(RequestCode::kReleaseDataBase), 0U);

    // The vector was passed by value, so this ends the users for good and with them the last use
    // of the database.
    users.clear();
    ASSERT_TRUE(proxy_.WaitFor(RequestCode::kReleaseDataBase));
    const Message release = proxy_.Requests(RequestCode::kReleaseDataBase).front();
    EXPECT_EQ(ByteReader(release.body()).Read<std::uint32_t>(), handle);
  }
};

struct Cut {
  const char* name;
  // A pointer to the proxy's member function, so that one test body serves cuts both before and
  // after a message.
  void (Proxy::*when)(Match);
  Match message;
};

class CutTest : public OutageTest, public testing::WithParamInterface<Cut> {};

TEST_P(CutTest, EveryUserConnectsAndNoDatabaseUseIsLeft) {
  (proxy_.*GetParam().when)(GetParam().message);
  std::vector<TestUserPtr> users;
  // Together these users need traces and events registered, the database opened and traces opened,
  // so every step in the list of cuts takes place.
  users.push_back(Connect(Name(u"flow"), {.is_logger = true}));
  users.push_back(Connect(Name(u"flow")));
  users.push_back(Connect(Name(u"level")));
  users.push_back(ConnectEvents(Name(u"alarms")));

  for (const auto& user : users) ASSERT_TRUE(user->WaitUntilStarted());
  // The rule applies once: the repeated step gets through, and a second cut would mean that it was
  // met again.
  EXPECT_EQ(proxy_.CutCount(), 1U);
  ExpectTheDatabaseIsReleased(std::move(users));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CutTest,
    testing::Values(
        Cut{"BeforeRegisteringTraces", &Proxy::CutBefore, RegistrationCode::kRegisterTraces},
        Cut{"AfterRegisteringTraces", &Proxy::CutAfter, RegistrationCode::kRegisterTraces},
        Cut{"BeforeRegisteringEvents", &Proxy::CutBefore, RegistrationCode::kRegisterEvents},
        Cut{"AfterRegisteringEvents", &Proxy::CutAfter, RegistrationCode::kRegisterEvents},
        Cut{"BeforeOpeningTheDatabase", &Proxy::CutBefore, RequestCode::kOpenDataBase},
        Cut{"AfterOpeningTheDatabase", &Proxy::CutAfter, RequestCode::kOpenDataBase},
        Cut{"BeforeOpeningTraces", &Proxy::CutBefore, RequestCode::kOpenTraces},
        Cut{"AfterOpeningTraces", &Proxy::CutAfter, RequestCode::kOpenTraces}),
    [](const auto& test) { return test.param.name; });

// The callback holds the ConnectThread between two stages until the connection has been lost and
// made again, so the next stage finds a live socket and dead handles.
TEST_F(OutageTest, ALossBetweenTwoStagesOpensEverythingAgain) {
  for (const ConnectEvent event : {kDataBaseOpen, kOpeningTrace, kTraceOpen}) {
    SCOPED_TRACE(static_cast<int>(event));
    proxy_.ClearRequests();
    std::vector<TestUserPtr> users;
    // The reference stays good when the vector grows or is moved, because the vector holds
    // pointers to the users.
    TestUser& user = *users.emplace_back(NewUser());
    // Set before the request is made, or the stage could pass before the callback is there.
    user.On(event, [&] {
      const auto master = user.master();
      const ConnectionId lost = master->link().connection();
      proxy_.CutAll();
      // Connection ids grow, so a greater one means that the new connection is up.
      EXPECT_TRUE(WaitUntil([&] { return master->link().connection() > lost; }));
    });
    ASSERT_EQ(Request(user, Name(u"flow"), {.is_logger = true}), S_OK);

    ASSERT_TRUE(user.WaitUntilStarted());
    // The trace must belong to the present connection and not to the one that was cut.
    EXPECT_EQ(user.master()->trace_connection(), user.master()->link().connection());
    // Once before the cut and once after. A count of 1 would mean that the dead handle was still
    // in use.
    EXPECT_EQ(proxy_.Count(RequestCode::kOpenDataBase), 2U);
    ExpectTheDatabaseIsReleased(std::move(users));
    // The next round starts from nothing, so its counts are not mixed with this one's.
    ASSERT_TRUE(WaitUntilNothingIsLeft());
  }
}

TEST_F(OutageTest, OldAndNewUsersOutliveARestartOfTheServer) {
  std::vector<TestUserPtr> users;
  TestUser& old_user = *users.emplace_back(Connect(Name(u"flow")));
  ASSERT_TRUE(old_user.WaitUntilStarted());
  const std::uint32_t old_handle = old_user.master()->link().handle().value;

  server_.Stop();
  ASSERT_TRUE(old_user.events().WaitFor(kDisconnected));
  users.push_back(Connect(Name(u"level")));
  users.push_back(Connect(Name(u"speed"), {.direct = true}));
  // Waits until an attempt has failed, so the server does not come back before the new users have
  // met the outage.
  ASSERT_TRUE(users.back()->events().WaitFor(kOpeningDataBase, ZELTO_E_DISCONNECTED));
  server_.Start();

  for (const auto& user : users) ASSERT_TRUE(user->WaitUntilStarted());
  ASSERT_TRUE(old_user.events().WaitFor(kReconnected));
  // A long outage with many failed attempts is still a single loss to the user.
  EXPECT_EQ(old_user.events().Count(kDisconnected), 1U);
  EXPECT_NE(old_user.master()->link().handle().value, old_handle);
  ExpectTheDatabaseIsReleased(std::move(users));
}

TEST_F(OutageTest, AnUnreachableServerIsReportedPromptlyAndUsedOnceItIsUp) {
  server_.Stop();
  const auto begin = std::chrono::steady_clock::now();
  const auto direct = NewUser();
  // Here server and database are given apart from the name; the second user below carries them
  // inside its trace name.
  ASSERT_EQ(LibraryRef().masters().RequestEventConnection(u"alarms", *direct, false,
                                                          server_.computer(), u"plant"),
            S_OK);
  const auto registering = Connect(u"\\\\" + server_.computer() + u"\\plant\\flow");
  ASSERT_TRUE(direct->events().WaitFor(kOpeningDataBase, ZELTO_E_DISCONNECTED));
  // Half the silence limit proves that the refusal itself was noticed and that nobody sat waiting
  // for the limit to run out.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, jxsock::CurrentTiming().silence / 2);

  server_.Start();
  EXPECT_TRUE(direct->WaitUntilStarted());
  EXPECT_TRUE(registering->WaitUntilStarted());
}

TEST_F(OutageTest, AFrozenServerIsGivenUpAfterTheSilenceLimit) {
  // Shortened before the connection is made, so that the limit is reached after half a second
  // without an answer.
  jxsock::SetTiming({.heartbeat = 50ms, .silence = 500ms});
  // Port 0 lets the system choose a free port, which is then read back from the listener.
  const auto listener = jxsock::FrameListener::Listen({"127.0.0.1", 0});
  const auto user = NewUser();
  // The port takes connections, but nobody ever answers on them.
  ASSERT_EQ(LibraryRef().masters().RequestEventConnection(
                u"alarms", *user, false, LoopbackComputer(listener->port()), u"plant"),
            S_OK);
  EXPECT_TRUE(user->events().WaitFor(kOpeningDataBase, ZELTO_E_DISCONNECTED));
  EXPECT_TRUE(user->events().WaitFor(kDisconnected));
}

TEST_F(OutageTest, UsersComeAndGoWhileConnectionsAreCut) {
  const auto churn = [&](std::stop_token stop) {
    for (int round = 0; !stop.stop_requested(); ++round) {
      // Mixes the kinds of user: every third round asks for a logger and every fifth is not
      // direct. Round 15 is both, and being odd it connects to events.
      const Wish wish{.is_logger = round % 3 == 0, .direct = round % 5 != 0};
      const auto user =
          round % 2 == 0 ? Connect(Name(u"flow"), wish) : ConnectEvents(Name(u"alarms"), wish);
      // Most leave in mid-stage, but some stay long enough to get through on a slow machine.
      const auto patience = round % 11 == 10 ? 1000ms : round % 7 * 2ms;
      // Looks at the stop request too, so that the join at the end of the block is not held up by
      // a long wait.
      std::ignore = WaitUntil([&] { return user->IsStarted() || stop.stop_requested(); }, patience);
    }
  };
  {
    // Leaving the block asks all three to stop and joins them, so the last check runs with no
    // other users about.
    const std::jthread threads[] = {std::jthread(churn), std::jthread(churn), std::jthread(churn)};
    const auto cut_thrice = [&](auto rule, RequestCode code) {
      const std::size_t goal = proxy_.CutCount() + 3;
      (proxy_.*rule)(Match(code).Always());
      // Users that overlap keep their database open, until a cut makes them open it again.
      proxy_.CutAll();
      EXPECT_TRUE(WaitUntil([&] { return proxy_.CutCount() >= goal; }));
      // Without this the rule would go on cutting during the next round and the final connect.
      proxy_.ClearRules();
    };
    cut_thrice(&Proxy::CutAfter, RequestCode::kOpenTraces);
    cut_thrice(&Proxy::CutBefore, RequestCode::kOpenDataBase);
    cut_thrice(&Proxy::CutAfter, RequestCode::kOpenDataBase);
  }
  EXPECT_TRUE(Connect(Name(u"flow"), {.is_logger = true})->WaitUntilStarted());
}

struct BadReply {
  const char* name;
  Match request;
  // What follows the id, on a connection that has ids.
  const char* bytes;
  // The event and result that the user must be told when this reply comes in.
  EventLog::Entry heard;
};

class BadReplyTest : public ConnectionFixture, public testing::WithParamInterface<BadReply> {};

TEST_P(BadReplyTest, IsReportedAndTheStepIsRepeated) {
  // Answers one request in the server's place. The repeated step reaches the server, otherwise the
  // user would never get started.
  proxy_.Answer(GetParam().request, [](const Message& request) {
    MessageBuffer reply;
    // Registration messages carry no id; for all others the reply must repeat the request's, or it
    // would be dropped as a stray before its bytes were looked at.
    if (!request.registration) ByteWriter(reply).Write(request.id());
    ByteWriter(reply).WriteBytes(FromHex(GetParam().bytes));
    return reply;
  });
  const auto user = Connect(Name(u"flow"));
  ASSERT_TRUE(user->WaitUntilStarted());
  // Other events are in the log as well, so this asks only that the failure is among them.
  EXPECT_THAT(user->events().entries(), testing::Contains(GetParam().heard));
}

constexpr EventLog::Entry kNotRegistered{kAwaitingRegistration, E_FAIL};
constexpr EventLog::Entry kBadDataBaseReply{kOpeningDataBase, ZELTO_E_BAD_REPLY};
constexpr EventLog::Entry kBadTraceReply{kOpeningTrace, ZELTO_E_BAD_REPLY};

// The short replies end inside a four-byte number: ShortHandle has 01 00 and nothing after it.
// WrongCount is well formed but lists two traces, 7 and 8, where one was asked for, so it gives
// E_FAIL and not a bad reply.
INSTANTIATE_TEST_SUITE_P(
    Replies, BadReplyTest,
    testing::Values(
        BadReply{"TextPastTheEnd", RegistrationCode::kRegisterTraces, "19 0100 00000000 03 f8 61",
                 kNotRegistered},
        BadReply{"WrongCode", RequestCode::kOpenDataBase, "76 00 01000000", kBadDataBaseReply},
        BadReply{"ShortHandle", RequestCode::kOpenDataBase, "02 00 0100", kBadDataBaseReply},
        BadReply{"ShortResult", RequestCode::kOpenTraces, "00 0540", kBadTraceReply},
        BadReply{"ShortEntry", RequestCode::kOpenTraces, "76 00 01000000 00 0700", kBadTraceReply},
        BadReply{"WrongCount",
                 RequestCode::kOpenTraces,
                 "76 00 02000000 00 07000000 00 00 08000000 00",
                 {kOpeningTrace, E_FAIL}}),
    [](const auto& test) { return test.param.name; });

TEST_F(OutageTest, MessagesForNobodyAreDropped) {
  // Keeps the open unanswered, so a request is waiting while the junk comes in.
  proxy_.Hold(RequestCode::kOpenDataBase);
  const auto user = Connect(Name(u"flow"));
  ASSERT_TRUE(proxy_.WaitForHeld());
  // The first two are too short for an id. The third has id 0 before what would be a good answer
  // to an open, and the fourth has an id that nobody uses.
  for (const char* junk : {"01", "01 02 03", "00000000 02 00 01000000", "ffffff7f 51"}) {
    proxy_.Inject(MessageBuffer(FromHex(junk)));
  }
  proxy_.ReleaseHeld();

  ASSERT_TRUE(user->WaitUntilStarted());
  // A second open would mean that junk had ended the connection or been taken for the answer.
  EXPECT_EQ(proxy_.Count(RequestCode::kOpenDataBase), 1U);
}

}  // namespace
}  // namespace jxhist::test
