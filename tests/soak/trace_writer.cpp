/*
 * Feeds a trace with random values for the soak test. A turn of Work makes a logger if there is
 * none, now and then changes its attributes, and logs a burst of values of one kind. Log gives the
 * value to the journal before the logger sees it, and then tells the journal of a refusal. Time,
 * quality and magnitude belong to the writer and not to the logger, so Release leaves them as they
 * are and the next logger carries on from there.
 */
#include "soak/trace_writer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "jxhist/trace_logger.h"
#include "soak/receiver.h"
#include "soak/report.h"

namespace jxhist::soak {
namespace {

// The resolution exponent at which times are rounded down to a tick.
constexpr std::uint8_t kTickExponent = 3;
constexpr std::array<std::uint32_t, 4> kLimits = {0, 300, 4000, 100'000};
// Numbers fill three of the seven entries, so they are drawn more often than any other kind.
constexpr std::array kKinds = {VarTag::kNumber, VarTag::kNumber,     VarTag::kNumber,
                               VarTag::kBool,   VarTag::kAnsiString, VarTag::kUnicodeString,
                               VarTag::kRaw};

class LoggerReceiver : public Receiver<IZeltoTraceLoggerReceiver, ConnectEvent::kTraceOpen> {
 public:
  using Receiver::Receiver;

  void set_now(std::uint64_t now) { now_ = now; }

  // The time stays 0 until Log sets it, which it does only if the traits have a clock. For other
  // traces the receiver therefore always answers E_FAIL.
  HRESULT GetCurrentTime(std::uint64_t* time) override {
    *time = now_;
    // It is asked with almost every number, which would leave the other callbacks no turns.
    if (++calls_ % 16 == 0) Meddle();
    return *time != 0 ? S_OK : E_FAIL;
  }

 private:
  std::atomic<std::uint64_t> now_ = 0;
  std::atomic<std::uint32_t> calls_ = 0;
};

class TraceWriter : public Actor {
 public:
  TraceWriter(Crew& crew, const Route& route, TraceJournal& journal, Random random)
      : Actor(crew, "writer of " + journal.label(), random), route_(route), journal_(journal) {}

 private:
  void Work() override {
    if (!logger_) Create();
    // Stepping, quantum and exponent come from the same members as at creation, so only
    // kAbsoluteTimes can differ. The name is not sent again.
    if (random_.OneIn(100)) {
      const TraceInfo info = RandomInfo();
      Check("SetInfo", logger_->SetInfo(&info), {ZELTO_E_DISCONNECTED});
    }
    const VarTag kind = random_.Among(kKinds);
    for (auto count = random_.Magnitude(7); count > 0; --count) Log(RandomValue(kind));
    if (random_.OneIn(20)) Log(VarData::FromBits(VarTag::kMarker));
  }

  void Release() override {
    // Create makes the receiver before the logger, so there is one to ask whenever logger_ is set.
    // It is dropped only after the logger's release.
    if (logger_) journal_.EndLogger(route_.ReleaseLogger(logger_, receiver_->hearing()));
    receiver_.Reset();
  }

  bool IsSettled() const override { return !logger_ || (receiver_->is_open() && route_.IsUp()); }

  void Create() {
    TraceInfo info = RandomInfo();
    info.mask |= TraceInfo::kName;
    info.name = journal_.name();
    const std::uint32_t limit = random_.Among(kLimits);
    const bool blocking = random_.OneIn(2);
    const bool registers = random_.OneIn(3);
    receiver_ = MakeCom<LoggerReceiver>(*this, route_);
    Require("NewZeltoTraceLoggerEx",
            NewZeltoTraceLoggerEx(0, &info, limit, blocking, receiver_.get(), logger_.Put(),
                                  registers ? nullptr : route_.computer(),
                                  registers ? nullptr : kDatabase));
  }

  TraceInfo RandomInfo() {
    std::uint32_t mask = TraceInfo::kHeaderAttr | TraceInfo::kTimeType;
    if (traits_.stepped) mask |= TraceInfo::kStepped;
    if (traits_.quantum != 0) mask |= TraceInfo::kQuantum;
    if (random_.OneIn(4)) mask |= TraceInfo::kAbsoluteTimes;
    return {.mask = mask, .quantum = traits_.quantum, .timeType = exponent_};
  }

  // Mostly short; else up to several pages.
  template <typename Char>
  std::basic_string<Char> RandomText(Char first) {
    // The added 1 rules out an empty text.
    std::basic_string<Char> text(1 + random_.Below(random_.OneIn(200) ? 13'000 : 30), first);
    // From 'a' this gives a to z, and from U+0430 the 26 letters up to U+0449.
    for (Char& c : text) c = static_cast<Char>(first + static_cast<Char>(random_.Below(26)));
    return text;
  }

  VarData RandomValue(VarTag kind) {
    if (kind == VarTag::kBool) return VarData::FromBits(kind, random_.Below(2));
    if (kind == VarTag::kAnsiString) return VarData(RandomText('a').c_str());
    if (kind == VarTag::kUnicodeString) return VarData(RandomText(u'\u0430').c_str());
    if (kind == VarTag::kNumber) {
      // No two are within a quantum, so none can be taken for a repeat of another.
      magnitude_ += 1 + random_.Magnitude(16) / 7.0;
      // The sign is put on the result and not on magnitude_, which must keep growing.
      return VarData::FromDouble(random_.OneIn(10) ? -magnitude_ : magnitude_);
    }
    // The bytes run from 0 to 25. Zeros may be among them, so the size is passed along and not
    // found from a terminator.
    const std::string bytes = RandomText('\0');
    VarData value;
    value.SetRaw(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return value;
  }

  void Log(const VarData& value) {
    // Steps are whole pairs of ticks, so the clock time set below, one tick on, falls after this
    // value and before the next later one. A step of 0 repeats the time.
    time_ += 2 * kTick * random_.Magnitude(16);
    if (random_.OneIn(10)) quality_ = random_.OneIn(2) ? 0 : random_.Magnitude(31);
    // With the coarse exponent the logger gets up to a tick less one more than the journal does,
    // and must round it away. With exponent 0 nothing is rounded, so nothing may be added.
    const std::uint64_t rounded_away = exponent_ == kTickExponent ? random_.Below(kTick) : 0;
    journal_.Offer({value, time_, quality_});
    // Without a queue, a logger refuses with E_FAIL until it is attached.
    const HRESULT result = logger_->LogValue(&value, time_ + rounded_away, 0, quality_);
    if (!Check("LogValue", result, {ZELTO_E_QUEUE_FULL, ZELTO_E_DISCONNECTED, E_FAIL})) {
      journal_.RefuseLast(result == ZELTO_E_DISCONNECTED);
    }
    if (traits_.has_clock) receiver_->set_now(time_ + kTick);
  }

  const Route& route_;
  TraceJournal& journal_;
  // Members are initialized in the order of their declaration, so this must stay below journal_.
  const TraceTraits& traits_ = journal_.traits();
  const std::uint8_t exponent_ = random_.OneIn(2) ? 0 : kTickExponent;

  ComPtr<LoggerReceiver> receiver_;
  ComPtr<IZeltoTraceLogger> logger_;
  std::uint64_t time_ = kFirstTime;
  std::uint32_t quality_ = 0;
  double magnitude_ = 0;
};

}  // namespace

std::unique_ptr<Actor> NewTraceWriter(Crew& crew, const Route& route, TraceJournal& journal,
                                      Random random) {
  return std::make_unique<TraceWriter>(crew, route, journal, random);
}

}  // namespace jxhist::soak
