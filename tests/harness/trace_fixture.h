#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "harness/library_fixture.h"
#include "harness/settings.h"
#include "harness/trace_points.h"
#include "harness/trace_receivers.h"
#include "jxhist/jxhist.h"

namespace jxhist::test {

using TestLogger = Reporting<IZeltoTraceLogger, LoggerReceiver>;
using TestTrace = Reporting<IZeltoTraceExRs, TraceReceiver>;

struct LoggerOptions {
  // The bits that every logger needs are added, and so is the name.
  TraceInfo info;
  std::uint32_t limit = 0;
  bool blocking = false;
  // A receiver that the test has prepared, in place of a new one.
  ComPtr<LoggerReceiver> receiver;
};

// The whole library, which reaches a real server through a proxy. Traces go by their short names.
class TraceFixture : public LibraryFixture {
 protected:
  static constexpr std::uint32_t kTimeoutMs = kPatience.count();

  explicit TraceFixture(std::initializer_list<std::pair<std::string_view, std::int64_t>> settings =
                            {{"LogPeriod", 5}, {"SlowLogPeriod", 50}}) {
    WriteSettings(settings);
    ZeltoTraceStartup();
  }

  // These two return at once, while the object connects.

  TestLogger NewLogger(std::u16string_view trace, LoggerOptions options = {}) const {
    const std::u16string name = Name(trace);
    options.info.mask |= TraceInfo::kName | TraceInfo::kHeaderAttr | TraceInfo::kTimeType;
    options.info.name = name.c_str();
    TestLogger logger;
    if (options.receiver) logger.receiver = options.receiver;
    EXPECT_EQ(NewZeltoTraceLogger(0, &options.info, options.limit, options.blocking,
                                  logger.receiver.get(), logger.object.Put()),
              S_OK);
    return logger;
  }

  TestTrace NewTrace(std::u16string_view trace,
                     ComPtr<TraceReceiver> receiver = MakeCom<TraceReceiver>()) const {
    ComPtr<IZeltoTrace> object;
    EXPECT_EQ(NewZeltoTrace(0, Name(trace).c_str(), receiver.get(), object.Put()), S_OK);
    return {std::move(receiver), object.As<IZeltoTraceExRs>()};
  }

  // These two wait for kTraceOpen.

  TestLogger OpenLogger(std::u16string_view trace, LoggerOptions options = {}) const {
    TestLogger logger = NewLogger(trace, std::move(options));
    EXPECT_TRUE(logger.events().WaitFor(ConnectEvent::kTraceOpen));
    return logger;
  }

  TestTrace OpenTrace(std::u16string_view trace,
                      ComPtr<TraceReceiver> receiver = MakeCom<TraceReceiver>()) const {
    TestTrace reader = NewTrace(trace, std::move(receiver));
    EXPECT_TRUE(reader.events().WaitFor(ConnectEvent::kTraceOpen));
    return reader;
  }

  static void Log(const TestLogger& logger, const Points& points) {
    for (const Point& point : points) {
      ASSERT_EQ(logger->LogValue(&point.value, point.time, 0, point.quality), S_OK) << point;
    }
  }

  // Logs with a logger of its own. When it returns, the server has the points.
  void Store(std::u16string_view trace, const Points& points, LoggerOptions options = {}) const {
    Log(OpenLogger(trace, std::move(options)), points);
  }

  // What a raw query gives, breaks included; nothing for an empty trace.
  static Points Read(const TestTrace& trace, std::uint64_t start = 0, std::uint64_t end = 0) {
    ComPtr<IZeltoTraceQuery> query;
    const HRESULT result = trace->CreateQuery(start, end, kTimeoutMs, query.Put());
    if (Succeeded(result)) return Drain(*query);
    EXPECT_EQ(result, ZELTO_E_NO_MORE_DATA);
    return {};
  }

  Points Read(std::u16string_view trace, std::uint64_t start = 0, std::uint64_t end = 0) const {
    return Read(NewTrace(trace), start, end);
  }
};

}  // namespace jxhist::test
