/*
 * Wraps the harness's recording receivers so that their callbacks are spared from a Shortage and
 * then call the after_callback hook. Each override passes its arguments to the base receiver
 * inside RunCallback, so the recording is done before the hook can throw.
 */
#pragma once

#include <atomic>
#include <cstdint>

#include "faults/shortage.h"
#include "harness/event_receivers.h"
#include "harness/trace_receivers.h"
#include "jxhist/jxhist.h"

// Recording receivers that have memory during a Shortage, and can be made to throw.

namespace jxhist::test {

// If it is set, every callback ends by calling it.
inline std::atomic<void (*)()> after_callback = nullptr;

// Spared lasts to the end of the function, so the hook has memory too. The hook is loaded once
// into a local, so the pointer that was tested is the one that is called, even if another thread
// changes it in between.
void RunCallback(auto body) {
  const Spared spared;
  body();
  if (void (*const after)() = after_callback) after();
}

template <typename Receiver>
class Faulty : public Receiver {
 public:
  void OnNotify(ConnectEvent event, HRESULT result, std::uint32_t extra) override {
    RunCallback([&] { Receiver::OnNotify(event, result, extra); });
  }
};

class FaultyLoggerReceiver : public Faulty<LoggerReceiver> {
 public:
  int times_asked() const { return times_asked_; }

  HRESULT GetCurrentTime(std::uint64_t* time) override {
    // Counted before the callback runs, so a request that ends in an exception from the hook is
    // counted as well.
    ++times_asked_;
    HRESULT result = S_OK;
    RunCallback([&] { result = LoggerReceiver::GetCurrentTime(time); });
    return result;
  }

 private:
  std::atomic<int> times_asked_ = 0;
};

class FaultyTraceReceiver : public Faulty<TraceReceiver> {
 public:
  void OnPoints(std::uint32_t id, HRESULT result, IZeltoTracePointEnumerator* points) override {
    RunCallback([&] { TraceReceiver::OnPoints(id, result, points); });
  }

  void OnValueRead(std::uint32_t time_low, std::uint32_t time_high, std::uint32_t flags,
                   std::uint32_t id, HRESULT result) override {
    RunCallback([&] { TraceReceiver::OnValueRead(time_low, time_high, flags, id, result); });
  }
};

class FaultyEventLoggerCallback : public Faulty<EventLoggerCallback> {
 public:
  void OnServerValue(std::uint32_t value) override {
    RunCallback([&] { EventLoggerCallback::OnServerValue(value); });
  }
};

class FaultyEventsReceiver : public Faulty<EventsReceiver> {
 public:
  void OnData(std::uint32_t seq, EventsAnswer code, std::uint32_t count, const EventRecord* records,
              const EventKind* kinds) override {
    RunCallback([&] { EventsReceiver::OnData(seq, code, count, records, kinds); });
  }
};

}  // namespace jxhist::test
