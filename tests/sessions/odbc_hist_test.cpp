/*
 * Tests how historical objects are opened through the direct and the ODBC session, and how trace
 * names are listed. Most tests first call OpenDirect, which also creates the database; the ODBC
 * session can only open one that exists. Listing is checked against the real server, and against
 * replies that the proxy makes up in its place, to reach malformed and unusual answers.
 */
#include <gmock/gmock.h>

#include <map>
#include <span>
#include <string>

#include "harness/trace_fixture.h"
#include "server/refusal.h"
#include "sessions/session_fixture.h"
#include "support/hex.h"

namespace jxhist::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using testing::UnorderedElementsAre;

// No computer has this name, so a trace that went to register would never open.
constexpr const char16_t* kLevel = uR"(\\nowhere.invalid\tanks\level)";
constexpr const char16_t* kFlow = uR"(\\nowhere.invalid\pumps\Δp)";

class OdbcHistTest : public WithSessions<TraceFixture> {
 protected:
  // Uses EXPECT because a function that returns a value cannot use ASSERT; after a failure the
  // caller gets an empty pointer.
  ComPtr<IZeltoDirectHistorical> OpenDirect() const {
    ComPtr<IZeltoDirectHistorical> historical;
    EXPECT_EQ(direct_->OpenHistorical(computer_.c_str(), u"plant", historical.Put()), S_OK);
    return historical;
  }

  // The mask also names the header attribute and the time type, which stay at the defaults of
  // TraceInfo.
  static TraceInfo Info(const char16_t* name) {
    TraceInfo info;
    info.mask = TraceInfo::kName | TraceInfo::kHeaderAttr | TraceInfo::kTimeType;
    info.name = name;
    return info;
  }

  // Waits until the trace is open, so a caller can log at once and the trace is known to the
  // server even if the logger is dropped right away.
  static TestLogger LoggerOf(IZeltoDirectHistorical& historical, const char16_t* name) {
    const TraceInfo info = Info(name);
    TestLogger logger;
    EXPECT_EQ(
        historical.OpenTraceLogger(&info, 0, false, logger.receiver.get(), logger.object.Put()),
        S_OK);
    EXPECT_TRUE(logger.events().WaitFor(ConnectEvent::kTraceOpen));
    return logger;
  }

  // The names by their ids.
  static std::map<std::uint32_t, std::u16string> List(IZeltoODBCHistorical& historical) {
    TraceNameEntry* names = nullptr;
    std::uint32_t count = 0;
    EXPECT_EQ(historical.TraceNames(&names, &count), S_OK);
    std::map<std::uint32_t, std::u16string> list;
    // A null name is written as "(null)" to keep it apart from an empty one. The names are copied
    // into the map here, before the array is freed.
    for (const auto& [id, name] : std::span(names, count)) list[id] = name ? name : u"(null)";
    // Freeing takes the address of the pointer and has to set it to null.
    EXPECT_EQ(historical.FreeTraceNames(&names, count), S_OK);
    EXPECT_EQ(names, nullptr);
    return list;
  }

  void AnswerListWith(std::string_view body) {
    // The bytes are captured by value because the proxy calls this after AnswerListWith has
    // returned.
    proxy_.Answer(RequestCode::kTraceNames, [bytes = FromHex(body)](const Message& request) {
      return SuccessReply(request, bytes);
    });
  }
};

TEST_F(OdbcHistTest, OdbcSessionListsAndReadsWhatTheDirectSessionLogged) {
  const Points points = {Number(1, 10), Number(2, 20)};
  EXPECT_THAT(List(*OpenDirect()), IsEmpty());
  for (const char16_t* name : {kLevel, kFlow}) {
    const TestLogger logger = LoggerOf(*OpenDirect(), name);  // outlives what opened it
    Log(logger, points);
  }

  ComPtr<IZeltoODBCHistorical> historical;
  // The database was created as "plant", so this also shows that case does not matter in its name.
  ASSERT_EQ(odbc_->OpenHistorical(computer_.c_str(), u"PLANT", historical.Put()), S_OK);
  // The server chooses the ids, so only the names are compared, in either order.
  EXPECT_THAT(List(*historical),
              UnorderedElementsAre(Pair(testing::_, kLevel), Pair(testing::_, kFlow)));

  ComPtr<IZeltoTrace> trace;
  ASSERT_EQ(historical->OpenTrace(kFlow, nullptr, trace.Put()), S_OK);
  // The trace has to go on working after the object that opened it is released.
  historical.Reset();
  EXPECT_EQ(WithoutBreaks(Read({.object = trace.As<IZeltoTraceExRs>()})), points);

  trace.Reset();
  // With the trace gone as well, nothing here needs a connection. The count is polled because it
  // may take a moment to fall.
  EXPECT_TRUE(WaitUntil([&] { return proxy_.ConnectionCount() == 0; }));
}

TEST_F(OdbcHistTest, OdbcSessionCreatesNeitherDatabaseNorLogger) {
  ComPtr<IZeltoODBCHistorical> historical;
  EXPECT_EQ(odbc_->OpenHistorical(computer_.c_str(), u"plant", historical.Put()),
            keldrin::kNotFound);
  EXPECT_FALSE(historical);

  // The result is dropped at once; what matters is that the database now exists, so the same ODBC
  // call succeeds next.
  OpenDirect();
  ASSERT_EQ(odbc_->OpenHistorical(computer_.c_str(), u"plant", historical.Put()), S_OK);
  const TraceInfo info = Info(kLevel);
  TestLogger logger;
  // The object does answer to the direct interface, so the refusal has to come from the call
  // itself and not from a failed cast.
  EXPECT_EQ(historical.As<IZeltoDirectHistorical>()->OpenTraceLogger(
                &info, 0, false, logger.receiver.get(), logger.object.Put()),
            ZELTO_E_READ_ONLY);
  EXPECT_FALSE(logger.object);
}

TEST_F(OdbcHistTest, FailedOpenLeavesNothingBehind) {
  struct Case {
    const char16_t* server;
    const char16_t* database;
    HRESULT result;
  };
  const char16_t* server = computer_.c_str();
  proxy_.BeginOutage();
  // The outage tells the cases apart: bad arguments give E_INVALIDARG even with no server in
  // reach, and only the last case, with both names valid, gets as far as the connection.
  for (const Case& c : {Case{nullptr, u"plant", E_INVALIDARG},
                        {u"", u"plant", E_INVALIDARG},
                        {server, nullptr, E_INVALIDARG},
                        {server, u"", E_INVALIDARG},
                        {server, u"plant", ZELTO_E_DISCONNECTED}}) {
    ComPtr<IZeltoDirectHistorical> historical;
    EXPECT_EQ(direct_->OpenHistorical(c.server, c.database, historical.Put()), c.result);
    EXPECT_FALSE(historical);
  }

  Stop();  // waits for every object that holds the library
  ComPtr<IZeltoDirectHistorical> historical;
  // The arguments are valid, so the result comes from the stopped library.
  EXPECT_EQ(direct_->OpenHistorical(server, u"plant", historical.Put()), E_UNEXPECTED);
}

// The reply starts with the number of entries, and each entry with its id, low byte first. Id 9
// has a name in two-byte units: 61 00 is "a" and 00 01 is U+0100, "Ā".
TEST_F(OdbcHistTest, ListGivesNarrowWideAndEmptyNames) {
  AnswerListWith(
      "03 00 00 00"
      "07 00 00 00  18 61 62 63 00"
      "08 00 00 00  00 00"
      "09 00 00 00  22 61 00 00 01 00 00");
  EXPECT_THAT(List(*OpenDirect()),
              ElementsAre(Pair(7, u"abc"), Pair(8, u"(null)"), Pair(9, u"aĀ")));
}

TEST_F(OdbcHistTest, FailedListStoresNothing) {
  const auto historical = OpenDirect();
  TraceNameEntry* names = nullptr;
  // An arbitrary value that shows at the end whether a failed call has written to the count.
  std::uint32_t count = 77;

  // In turn: no count at all, a count far above the one entry that follows, and a name that breaks
  // off before its end.
  for (const char* body :
       {"", "FF FF FF FF  07 00 00 00  00 00", "01 00 00 00  07 00 00 00  18 61"}) {
    AnswerListWith(body);
    EXPECT_EQ(historical->TraceNames(&names, &count), ZELTO_E_BAD_REPLY) << body;
  }
  proxy_.Fail(RequestCode::kTraceNames, E_ACCESSDENIED);
  EXPECT_EQ(historical->TraceNames(&names, &count), E_ACCESSDENIED);
  EXPECT_EQ(historical->TraceNames(nullptr, &count), E_INVALIDARG);
  EXPECT_EQ(historical->TraceNames(&names, nullptr), E_INVALIDARG);

  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(count, 77);
}

TEST_F(OdbcHistTest, ListWorksAgainAfterTheServerRestarts) {
  const auto historical = OpenDirect();
  // The logger is dropped at once, but its trace stays in the database and is the one counted
  // after the restart.
  LoggerOf(*historical, kLevel);
  TraceNameEntry* names = nullptr;
  std::uint32_t count = 0;

  server_.Stop();
  EXPECT_EQ(historical->TraceNames(&names, &count), ZELTO_E_DISCONNECTED);
  server_.Start();
  // Reconnecting takes time, so the call is repeated until it succeeds. Failed calls store
  // nothing, which leaves just one array to free.
  ASSERT_TRUE(WaitUntil([&] { return historical->TraceNames(&names, &count) == S_OK; }));
  EXPECT_EQ(count, 1);
  historical->FreeTraceNames(&names, count);
}

}  // namespace
}  // namespace jxhist::test
