/*
 * Appends text to ZELTO.LOG, opening the file anew for each text, and formats the process's
 * counters as one line for it. One shared log object holds the on or off decision, and its lock
 * keeps texts from different threads apart.
 */
#include "connection/diagnostics.h"

#include <string>

#include "connection/settings.h"
#include "platform/critical_section.h"
#include "platform/settings.h"
#include "values/output_file.h"
#include "vq/rpx/osdep/high_resolution_clock.h"

namespace jxhist {
namespace {

using vq::rpx::osdep::HighResolutionClock;

// Matched to DiagnosticCounter by position, so a new counter needs its name at the same index.
constexpr std::array<std::string_view, DiagnosticCounters::kCount> kCounterNames = {
    "TR", "TO", "TLR", "TLO", "LR", "LF", "FR", "DS", "FBF", "SBF", "LPA", "WB"};

class DiagnosticLog {
 public:
  void Write(std::string_view text) {
    const ScopedLock lock(lock_);
    if (state_ == State::kUndecided && !GetDiagnostics()) state_ = State::kOff;
    if (state_ == State::kOff) return;

    OutputFile file(path_.c_str(), "a");
    // The state stays undecided here, so the session heading still precedes the first text that
    // gets through.
    if (file.IsOpen() == nullptr) return;
    if (state_ == State::kUndecided) file.WriteString("---Starting new diagnostic session---\n");
    file.WriteString(text);
    state_ = State::kOn;
  }

 private:
  enum class State { kUndecided, kOff, kOn };

  const std::filesystem::path path_ = SettingsDirectory() / "ZELTO.LOG";
  CriticalSection lock_;
  State state_ GUARDED_BY(lock_) = State::kUndecided;
};

std::int32_t MillisecondsSinceFirstCall() {
  const std::uint32_t now = HighResolutionClock().Now(HighResolutionClock::kMilliseconds);
  static const std::uint32_t start = now;
  // Unsigned subtraction survives a wrap of the clock: start 4294967290 and now 10 give 16. A
  // thread that read the clock just before the one that set start gets a small negative number.
  return static_cast<std::int32_t>(now - start);
}

}  // namespace

void WriteDiagnostic(std::string_view text) {
  // Never destroyed: the logging thread may still write while the process exits.
  static auto& log = *new DiagnosticLog;
  log.Write(text);
}

void WriteDiagnosticCounters() {
  std::string line = "T=" + std::to_string(MillisecondsSinceFirstCall()) + ": ";
  for (std::size_t i = 0; i < kCounterNames.size(); ++i) {
    const std::int32_t value = DiagnosticCounters::Of(static_cast<DiagnosticCounter>(i));
    line.append(kCounterNames[i]).append(":").append(std::to_string(value)).append(" ");
  }
  WriteDiagnostic(line);
}

}  // namespace jxhist
