#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The process's counters, and the optional ZELTO.LOG in the settings directory, for any thread.
namespace jxhist {

// Named as in the log, and in its order.
enum class DiagnosticCounter {
  kTR,   // Traces initialised.
  kTO,   // Traces waiting for their master.
  kTLR,  // Trace loggers initialised.
  kTLO,  // Trace loggers waiting for their master.
  kLR,   // Values offered to trace loggers.
  kLF,   // Values refused.
  kFR,   // Page flushes requested.
  kDS,   // Connections lost.
  kFBF,  // Values refused because a logger's queue was full.
  kSBF,  // Values refused because a logger had too many unsent bytes.
  kLPA,  // MetaBlocks started.
  kWB,   // Page bytes left unused because a raw value did not fit.
};

// The counters wrap when they overflow.
class DiagnosticCounters {
 public:
  static constexpr std::size_t kCount = static_cast<std::size_t>(DiagnosticCounter::kWB) + 1;

  static std::atomic<std::int32_t>& Of(DiagnosticCounter counter) {
    return values_[static_cast<std::size_t>(counter)];
  }

 private:
  static inline constinit std::array<std::atomic<std::int32_t>, kCount> values_{};
};

inline void Count(DiagnosticCounter counter, std::int32_t delta = 1) {
  DiagnosticCounters::Of(counter).fetch_add(delta, std::memory_order_relaxed);
}

// Appends `text` to the log. The setting "Diagnostics" decides once for the process: the log is off
// from the first call that finds it 0, or on from the first text written. A text is lost if the
// file cannot be opened.
void WriteDiagnostic(std::string_view text);

// Writes the milliseconds since the first call and all the counters, and leaves the line open for
// the caller to finish.
void WriteDiagnosticCounters();

}  // namespace jxhist
