/*
 * Runs a derived class's Run on a thread of its own, which sleeps on an event between passes and
 * ends through a flag that Stop sets.
 */
#include "connection/jx_thread.h"

#include "platform/thread.h"
#include "values/jxdynam/thread_registry.h"

namespace jxhist {

void JxThread::Start() {
  thread_ = StartThread([this] { ThreadProc(); });
  RegisterThreadHandle(thread_.native_handle());
}

void JxThread::ThreadProc() {
  current_ = this;
  Run();
}

void JxThread::Stop() {
  if (!thread_.joinable()) return;
  // Handle and id are read now because join clears them.
  const ThreadHandle handle = thread_.native_handle();
  const std::thread::id id = thread_.get_id();
  // Set before Wake; otherwise the thread could wake, see false and sleep again, and join would
  // not return.
  stop_flag_ = true;
  Wake();
  thread_.join();
  UnregisterThreadHandle(handle, id);
}

bool JxThread::Sleep() {
  event_.Wait();
  return !stop_flag_;
}

bool JxThread::SleepAtMost(std::chrono::milliseconds limit) {
  event_.WaitFor(limit);
  return !stop_flag_;
}

}  // namespace jxhist
