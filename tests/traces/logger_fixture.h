#pragma once

#include <cstddef>
#include <cstdint>

#include "connection/diagnostics.h"
#include "connection/library_ref.h"
#include "connection/master_manager.h"
#include "harness/trace_fixture.h"

namespace jxhist::test {

// The logging thread flushes only when it is asked to, so that a test knows what each message has.
class LoggerFixture : public TraceFixture {
 protected:
  static constexpr std::int64_t kNever = 3'600'000;
  static constexpr std::u16string_view kTrace = u"level";

  explicit LoggerFixture(std::int64_t use_two_buffers = 1)
      : TraceFixture({{"LogPeriod", kNever},
                      {"SlowLogPeriod", 0},
                      {"MaxQueueSize", 500},
                      {"UseTwoBuffers", use_two_buffers},
                      {"Diagnostics", 1}}) {}

  // A full pass of the logging thread, on this one.
  static void Flush() { LibraryRef().masters().FlushLoggers(/*fast=*/false); }

  // A logger that has its master and encodes each value at once.
  TestLogger ReadyLogger(LoggerOptions options = {}) const {
    TestLogger logger = OpenLogger(kTrace, std::move(options));
    EXPECT_TRUE(WaitUntil([] { return Counter(DiagnosticCounter::kTLO) == 0; }));
    // The master's own note of the start follows the logger's.
    OpenTrace(kTrace);
    Flush();
    return logger;
  }

  static std::int32_t Counter(DiagnosticCounter counter) { return DiagnosticCounters::Of(counter); }

  // The numbers from `first` to `last`, each at ten times its value.
  static Points Numbers(std::uint64_t first, std::uint64_t last) {
    Points points;
    for (std::uint64_t n = first; n <= last; ++n) {
      points.push_back(Number(static_cast<double>(n), n * 10));
    }
    return points;
  }

  // What a reader gets for the numbers of one logger.
  static Points Stored(std::uint64_t first, std::uint64_t last) {
    Points points = Numbers(first, last);
    points.insert(points.begin(), Break(first * 10));
    return points;
  }

  static HRESULT LogNumber(IZeltoTraceLogger& logger, std::uint64_t n) {
    const VarData value = VarData::FromDouble(static_cast<double>(n));
    return logger.LogValue(&value, n * 10, 0, 0);
  }

  // Logs numbers from `*next` on until one is refused, and returns why. `*next` is then that one.
  static HRESULT LogUntilRefused(const TestLogger& logger, std::uint64_t* next) {
    for (const std::uint64_t end = *next + 10'000; *next < end; ++*next) {
      if (const HRESULT result = LogNumber(*logger.object, *next); Failed(result)) return result;
    }
    return S_OK;
  }

  std::size_t Flushes() const { return proxy_.Count(RequestCode::kFlushPage); }
};

}  // namespace jxhist::test
