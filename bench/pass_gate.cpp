/*
 * Parks a thread that asks the receiver for the time, unless it is the thread that made the
 * receiver, and passes control between the two through one mutex and condition variable. RunPass
 * frees the held thread and blocks until it asks again. Before the first RunPass the gate is open,
 * so the constructor can wait for the logger.
 */
#include "pass_gate.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace bench {

class PassGate::Receiver : public LoggerReceiver {
 public:
  jxhist::HRESULT GetCurrentTime(std::uint64_t* time) override {
    if (std::this_thread::get_id() != owner_) Hold();
    return LoggerReceiver::GetCurrentTime(time);
  }

  void RunUntilHeld() {
    std::unique_lock lock(gate_mutex_);
    shut_ = true;
    held_ = false;
    moved_.notify_all();
    moved_.wait(lock, [this] { return held_; });
  }

  void Open() {
    const std::lock_guard lock(gate_mutex_);
    shut_ = held_ = false;
    moved_.notify_all();
  }

 private:
  void Hold() {
    std::unique_lock lock(gate_mutex_);
    // After Open, shut_ is false, so a late caller passes without waiting.
    held_ = shut_;
    moved_.notify_all();
    moved_.wait(lock, [this] { return !held_; });
  }

  const std::thread::id owner_ = std::this_thread::get_id();
  std::mutex gate_mutex_;
  std::condition_variable moved_;
  bool shut_ = false;
  bool held_ = false;
};

PassGate::PassGate(const Client& client, std::size_t trace, const Series& series)
    : receiver_(jxhist::MakeCom<Receiver>()), logger_(client.NewLogger(trace, receiver_)) {
  logger_.WaitUntilOpen();
  Series::Cursor cursor(series);
  logger_.Log(cursor, 1);
  // A logger's first pass asks one more time, to empty the queue that it started with.
  RunPass();
  RunPass();
}

// Opens the gate before the members are destroyed, so the thread is not held while logger_ goes.
PassGate::~PassGate() { receiver_->Open(); }

void PassGate::RunPass() { receiver_->RunUntilHeld(); }

}  // namespace bench
