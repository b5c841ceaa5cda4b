#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "harness/recording_receiver.h"
#include "harness/trace_points.h"
#include "jxhist/com_ptr.h"
#include "jxhist/implements.h"
#include "jxhist/trace.h"
#include "jxhist/trace_logger.h"

// The application's side of loggers and traces. Create them with MakeCom; any thread may call them.
namespace jxhist::test {

class LoggerReceiver : public RecordingReceiver<IZeltoTraceLoggerReceiver> {
 public:
  // While it is 0, as at first, there is no current time, and only what is logged is stored.
  void set_now(std::uint64_t now) { now_ = now; }

  HRESULT GetCurrentTime(std::uint64_t* time) override {
    *time = now_;
    return *time != 0 ? S_OK : E_FAIL;
  }

 private:
  std::atomic<std::uint64_t> now_ = 0;
};

class TraceReceiver : public RecordingReceiver<IZeltoTraceReceiver> {
 public:
  // One call of OnPoints or OnValueRead.
  struct Answer {
    std::uint32_t id = 0;
    HRESULT result = S_OK;
    // False for a page of points, which another call follows.
    bool is_last = true;
    Points points;
    std::uint64_t time = 0;
    std::uint32_t flags = 0;
  };

  std::vector<Answer> answers() const {
    const ScopedLock lock(answers_lock_);
    return answers_;
  }

  // Waits until `count` requests have been answered to their end.
  [[nodiscard]] bool WaitForAnswers(std::ptrdiff_t count = 1) const {
    return WaitUntil([&] { return std::ranges::count_if(answers(), &Answer::is_last) >= count; });
  }

  void OnPoints(std::uint32_t id, HRESULT result, IZeltoTracePointEnumerator* points) override {
    Record({id, result, points == nullptr, points != nullptr ? Drain(*points) : Points()});
  }

  void OnValueRead(std::uint32_t time_low, std::uint32_t time_high, std::uint32_t flags,
                   std::uint32_t id, HRESULT result) override {
    Record({id, result, true, {}, std::uint64_t{time_high} << 32 | time_low, flags});
  }

 private:
  void Record(Answer answer) {
    const ScopedLock lock(answers_lock_);
    answers_.push_back(std::move(answer));
  }

  mutable CriticalSection answers_lock_;
  std::vector<Answer> answers_ GUARDED_BY(answers_lock_);
};

// Keeps the enumerators unread, and runs the test's own code inside OnPoints.
class KeepingReceiver : public TraceReceiver {
 public:
  void OnPoints(std::uint32_t id, HRESULT result, IZeltoTracePointEnumerator* points) override {
    if (points == nullptr) return TraceReceiver::OnPoints(id, result, nullptr);
    kept.emplace_back(points);
    if (on_page) on_page(id);
  }

  std::function<void(std::uint32_t id)> on_page;
  std::vector<ComPtr<IZeltoTracePointEnumerator>> kept;
};

}  // namespace jxhist::test
