#pragma once

#include <chrono>

#include "connection/jx_thread.h"

// The MasterManager's four threads. A pass that throws ends none of them.

namespace jxhist {

class MasterManager;

// Flushes the masters once in every log period, or sooner if it is woken.
class LoggingThread final : public JxThread {
 public:
  explicit LoggingThread(MasterManager& owner);

 private:
  void Run() override;
  void RunSlowPass();

  MasterManager& owner_;
  const std::chrono::milliseconds period_;
  // How often a pass visits every master and writes the diagnostic counters.
  const std::chrono::milliseconds slow_period_;
};

// Takes connect requests through their stages.
class ConnectThread final : public JxThread {
 public:
  explicit ConnectThread(MasterManager& owner) : owner_(owner) {}

 private:
  void Run() override;

  MasterManager& owner_;
};

// Delivers what masters have queued on the receiving thread.
class NotifyThread final : public JxThread {
 public:
  explicit NotifyThread(MasterManager& owner) : owner_(owner) {}

 private:
  void Run() override;

  MasterManager& owner_;
};

// Serves the queued reads of trace masters.
class RedThread final : public JxThread {
 public:
  explicit RedThread(MasterManager& owner) : owner_(owner) {}

 private:
  void Run() override;

  MasterManager& owner_;
};

}  // namespace jxhist
