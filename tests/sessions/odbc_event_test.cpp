/*
 * Checks that an event logged through a direct session reads back through events objects from
 * either kind of session, and how OpenEvents treats null and empty names. The first test opens
 * both readers, logs one event, lets go of the logger and only then queries each side. The second
 * looks at result codes and at which interfaces the objects answer to.
 */
#include <gmock/gmock.h>

#include "harness/event_fixture.h"
#include "sessions/session_fixture.h"

namespace jxhist::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::Field;

using OdbcEventTest = WithSessions<EventFixture>;

TEST_F(OdbcEventTest, BothSessionsReadWhatTheDirectSessionLogged) {
  // No computer has this name, so an object that went to register would never open.
  const char16_t* process = uR"(\\nowhere.invalid\pumps)";
  const char16_t* area = u"cellar";
  ComPtr<IZeltoDirectEvents> direct;
  ComPtr<IZeltoODBCEvents> odbc;
  ASSERT_EQ(direct_->OpenEvents(computer_.c_str(), u"plant", direct.Put()), S_OK);
  ASSERT_EQ(odbc_->OpenEvents(computer_.c_str(), u"plant", odbc.Put()), S_OK);
  // Opening the two events objects succeeds without connecting, so S_OK from OpenEvents says
  // nothing about the server.
  EXPECT_EQ(proxy_.ConnectionCount(), 0);

  Reporting<IZeltoEventLogger, EventLoggerCallback> logger;
  ASSERT_EQ(direct->OpenEventLogger(process, logger.receiver.get(), logger.object.Put()), S_OK);
  ASSERT_TRUE(logger.events().WaitFor(ConnectEvent::kDataBaseOpen));
  ASSERT_EQ(logger->LogEvent(10, nullptr, nullptr, 1, &area, 1, u"started"), S_OK);
  logger.Release();

  // The direct object converts to the ODBC interface, so one loop body serves both sides.
  for (ComPtr<IZeltoODBCEvents> side : {odbc, ComPtr<IZeltoODBCEvents>(direct)}) {
    const auto receiver = MakeCom<EventsReceiver>();
    ComPtr<IZeltoEvents> events;
    // The name given here differs from the logger's process, yet the event still has to come back.
    ASSERT_EQ(side->OpenEvents(u"any name", receiver.get(), events.Put()), S_OK);
    EXPECT_THAT(Query({receiver, events.As<IZeltoEventsEdit>()}),
                ElementsAre(AllOf(Field(&ReceivedEvent::process, process),
                                  Field(&ReceivedEvent::description, u"started"))));
  }
}

TEST_F(OdbcEventTest, RefusesNullNamesButNotEmptyOnes) {
  ComPtr<IZeltoODBCEvents> side;
  EXPECT_EQ(odbc_->OpenEvents(nullptr, u"plant", side.Put()), E_INVALIDARG);
  EXPECT_EQ(odbc_->OpenEvents(u"server", nullptr, side.Put()), E_INVALIDARG);
  EXPECT_FALSE(side);
  EXPECT_EQ(odbc_->OpenEvents(u"server", u"plant", nullptr), E_INVALIDARG);
  ASSERT_EQ(odbc_->OpenEvents(u"", u"", side.Put()), S_OK);

  // The events object answers to the direct interface although an ODBC session made it, while the
  // session itself does not.
  EXPECT_TRUE(side.As<IZeltoDirectEvents>());
  EXPECT_FALSE(side.As<IZeltoODBCHistorical>());
  EXPECT_FALSE(odbc_.As<IZeltoDirectSession>());
}

}  // namespace
}  // namespace jxhist::test
