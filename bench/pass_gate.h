#pragma once

#include <jxhist/jxhist.h>

#include <cstddef>

#include "client.h"

namespace bench {

// Holds the library's logging thread, and lets it run one flush pass at a time.
//
// The gate is a logger, whose receiver that thread asks for the time once in every pass. Between
// two of these calls it has flushed each of the other loggers once, in some order.
class PassGate {
 public:
  // Logs to `trace`, and returns when the thread is held.
  PassGate(const Client& client, std::size_t trace, const Series& series);
  // Lets the thread go.
  ~PassGate();

  PassGate(const PassGate&) = delete;
  PassGate& operator=(const PassGate&) = delete;

  // Returns when the thread is held again. This includes its sleep of "LogPeriod".
  void RunPass();

 private:
  class Receiver;

  jxhist::ComPtr<Receiver> receiver_;
  Logger logger_;
};

}  // namespace bench
