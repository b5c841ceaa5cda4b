#include "connection/worker_threads.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "connection/diagnostics.h"
#include "connection/master_manager.h"
#include "connection/settings.h"
#include "platform/clock.h"
#include "values/boundary.h"

namespace jxhist {
namespace {

using std::chrono::milliseconds;

// A logger with a full queue asks for a flush with every value. The LoggingThread rests this long
// after each pass, so that it cannot be made to spin.
constexpr milliseconds kLoggingRest{1};
constexpr milliseconds kReadPeriod{200};

// Repeats `pass` until it has no more to do, or throws.
template <typename Pass>
void Drain(const std::atomic<bool>& stop, Pass pass) {
  IgnoreExceptions([&] {
    while (!stop && pass()) {
    }
  });
}

}  // namespace

LoggingThread::LoggingThread(MasterManager& owner)
    : owner_(owner),
      period_(std::max(GetLogPeriod(), kLoggingRest)),
      slow_period_(GetSlowLogPeriod()) {}

void LoggingThread::Run() {
  milliseconds since_slow_pass{0};
  while (SleepAtMost(period_ - kLoggingRest)) {
    if (since_slow_pass >= slow_period_) {
      IgnoreExceptions([this] { RunSlowPass(); });
      since_slow_pass = {};
    } else {
      IgnoreExceptions([this] { owner_.FlushLoggers(/*fast=*/true); });
      since_slow_pass += period_;
    }
    std::this_thread::sleep_for(kLoggingRest);
  }
}

void LoggingThread::RunSlowPass() {
  WriteDiagnosticCounters();
  const std::uint32_t start = GetTickCount();
  owner_.FlushLoggers(/*fast=*/false);
  WriteDiagnostic("Flush time: " + std::to_string(GetTickCount() - start) + " ms\n");
}

void ConnectThread::Run() {
  bool retry_is_due = false;
  while (retry_is_due ? SleepAtMost(owner_.TimeToConnectRetry()) : Sleep()) {
    retry_is_due = owner_.ProcessConnectStages(stop_flag()) > 0;
  }
}

void NotifyThread::Run() {
  while (Sleep()) Drain(stop_flag(), [this] { return owner_.ServeNotifiedMaster(); });
}

void RedThread::Run() {
  while (SleepAtMost(kReadPeriod)) {
    Drain(stop_flag(), [this] { return owner_.ServeReadRequests(); });
  }
}

}  // namespace jxhist
