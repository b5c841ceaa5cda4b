/*
 * Asks four factories for an object under a name that cannot be registered and checks what the
 * caller hears. The test parameters pair a factory with a name, and the factory's entry hides the
 * types of object and receiver so that one test body fits them. A factory either refuses at once
 * or returns an object, whose receiver then logs the failures.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>

#include "harness/event_receivers.h"
#include "harness/trace_fixture.h"

namespace jxhist::test {
namespace {

// An object made by one of the factories that take a bare name, and what it has heard.
struct Made {
  HRESULT result = E_FAIL;
  ComPtr<IUnknown> object;
  ComPtr<IUnknown> receiver;
  EventLog* events = nullptr;
};

template <typename Receiver, typename Object, typename Create>
Made Make(Create create) {
  Made made;
  const auto receiver = MakeCom<Receiver>();
  ComPtr<Object> object;
  made.result = create(receiver.get(), object.Put());
  // A refusal leaves `object` null, so `made.object` stays empty, which the test checks.
  if (object) made.object = object.template As<IUnknown>();
  made.receiver = receiver.template As<IUnknown>();
  // The log is part of the receiver, so this pointer is good only while `made.receiver` holds its
  // reference.
  made.events = &receiver->events();
  return made;
}

struct Factory {
  const char* label;
  Made (*make)(const std::u16string& name);
  // Whether the factory itself refuses a malformed name.
  bool checks_name = false;
};

const Factory kFactories[] = {
    {"TraceLogger",
     [](const std::u16string& name) {
       // `info` borrows the characters of `name`, which last long enough because the caller's
       // string lives until the factory returns.
       const TraceInfo info{
           .mask = TraceInfo::kName | TraceInfo::kHeaderAttr | TraceInfo::kTimeType,
           .name = name.c_str()};
       return Make<LoggerReceiver, IZeltoTraceLogger>([&](auto* receiver, auto** logger) {
         return NewZeltoTraceLogger(0, &info, 0, false, receiver, logger);
       });
     }},
    {"EventLogger",
     [](const std::u16string& name) {
       return Make<EventLoggerCallback, IZeltoEventLogger>([&](auto* callback, auto** logger) {
         return NewZeltoEventLogger(0, name.c_str(), callback, logger);
       });
     }},
    {"Events",
     [](const std::u16string& name) {
       return Make<EventsReceiver, IZeltoEvents>([&](auto* receiver, auto** events) {
         return NewZeltoEvents(0, name.c_str(), receiver, events);
       });
     }},
    {"Trace",
     [](const std::u16string& name) {
       return Make<TraceReceiver, IZeltoTrace>([&](auto* receiver, auto** trace) {
         return NewZeltoTrace(0, name.c_str(), receiver, trace);
       });
     },
     /*checks_name=*/true},
};

// Stands for the server's computer in a name.
constexpr std::u16string_view kHost = u"HOST";

struct BadName {
  const char* label;
  std::u16string_view name;
  EventLog::Entry heard;
};

// With a computer in the name, the failure comes while registration is awaited; without one,
// already while it is being opened.
constexpr EventLog::Entry kRefused{ConnectEvent::kAwaitingRegistration, E_FAIL};
constexpr EventLog::Entry kNobodyToAsk{ConnectEvent::kOpeningRegistration, ZELTO_E_CONNECT_FAILED};

const BadName kBadNames[] = {
    {"ProcessStartsWithADigit", uR"(\\HOST\1abc\x)", kRefused},
    {"OnlyAProcessThatStartsWithADigit", uR"(\\HOST\1abc)", kRefused},
    {"TrailingBackslash", uR"(\\HOST\plant\a\)", kRefused},
    {"NoComputer", uR"(plant\a)", kNobodyToAsk},
};

class RefusedNameTest : public TraceFixture,
                        public testing::WithParamInterface<std::tuple<Factory, BadName>> {
 protected:
  // Replaces the first HOST by the proxy's computer. `plant\a` has none and passes unchanged;
  // without the check, `replace` at `npos` would throw.
  std::u16string FullName(std::u16string_view pattern) const {
    std::u16string name(pattern);
    if (const auto host = name.find(kHost); host != std::u16string::npos) {
      name.replace(host, kHost.size(), proxy_.computer());
    }
    return name;
  }
};

// A name that cannot be registered is reported as a failure at every try, and the tries go on
// until the object is released.
TEST_P(RefusedNameTest, IsReportedAndTriedAgain) {
  const auto& [factory, bad] = GetParam();
  const Made made = factory.make(FullName(bad.name));
  if (factory.checks_name) {
    EXPECT_EQ(made.result, E_INVALIDARG);
    EXPECT_FALSE(made.object);
    return;
  }
  ASSERT_EQ(made.result, S_OK);
  // One failure would not show that the tries go on, so the same one must be heard twice.
  EXPECT_TRUE(made.events->WaitFor(bad.heard.event, bad.heard.result, 2))
      << testing::PrintToString(made.events->entries());
  EXPECT_EQ(made.events->Count(ConnectEvent::kRegistered), 0U);
}

// Four factories by four names give sixteen tests, named by joined labels such as TraceNoComputer.
// GoogleTest wants these names unique and made of letters, digits and underscores, so new labels
// must keep to that.
INSTANTIATE_TEST_SUITE_P(Names, RefusedNameTest,
                         testing::Combine(testing::ValuesIn(kFactories),
                                          testing::ValuesIn(kBadNames)),
                         [](const auto& test) {
                           return std::string(std::get<0>(test.param).label) +
                                  std::get<1>(test.param).label;
                         });

}  // namespace
}  // namespace jxhist::test
