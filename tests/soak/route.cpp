#include "soak/route.h"

#include <algorithm>
#include <utility>

#include "harness/wait.h"
#include "jxhist/implements.h"

namespace jxhist::soak {

// Lets the route hear, through its probe, what the library says of the connection.
class ProbeReceiver : public Implements<IZeltoTraceReceiver> {
 public:
  explicit ProbeReceiver(std::string name) : hearing_(std::move(name), ConnectEvent::kTraceOpen) {}

  const Hearing& hearing() const { return hearing_; }

  void OnNotify(ConnectEvent event, HRESULT result, std::uint32_t /*extra*/) override {
    hearing_.Hear(event, result);
  }
  void OnPoints(std::uint32_t /*id*/, HRESULT /*result*/,
                IZeltoTracePointEnumerator* /*page*/) override {}
  void OnValueRead(std::uint32_t /*time_low*/, std::uint32_t /*time_high*/, std::uint32_t /*flags*/,
                   std::uint32_t /*id*/, HRESULT /*result*/) override {}
  void OnValue(std::uint32_t /*value*/) override {}

 private:
  Hearing hearing_;
};

Route::Route(std::u16string computer) : computer_(std::move(computer)) {
  const std::u16string name = ProcessName() + u"\\probe";
  probe_receiver_ = MakeCom<ProbeReceiver>("the probe of " + std::string(name.begin(), name.end()));
  Require("NewZeltoTraceEx", NewZeltoTraceEx(0, name.c_str(), probe_receiver_.get(), probe_.Put(),
                                             computer_.c_str(), kDatabase));
}

Route::~Route() = default;

std::u16string Route::ProcessName() const { return u"\\\\" + computer_ + u'\\' + kDatabase; }

void Route::Break() {
  if (IsUp()) ++changes_;
}

bool Route::Probe() const {
  TraceInfo info{.mask = TraceInfo::kTimeType};
  return Check("GetInfo", probe_->GetInfo(&info), {ZELTO_E_DISCONNECTED, ZELTO_E_TIMEOUT});
}

bool Route::Mend() {
  if (!IsUp() && Probe()) ++changes_;
  return IsUp();
}

// The probe's trace makes no request between the faults, so it reconnects while it is mended, and
// hears of that. Every other object that was connected when the blow fell hears of the loss, on a
// thread of the library's, some time after it; the caller keeps the objects from being let go of
// meanwhile.
void Route::ExpectLossHeard(std::uint64_t mending) const {
  const Hearing& probe = probe_receiver_->hearing();
  if (!test::WaitUntil([&] { return probe.HeardOfReturnSince(mending); })) {
    Breach(probe.name(), " was not told that the connection is back after a loss");
    return;
  }
  const auto has_heard = [&](const Hearing* hearing) {
    return hearing->is_retired() || hearing->HeardOfLossSince(last_blow_);
  };
  if (test::WaitUntil([&] {
        const ScopedLock lock(lock_);
        return std::ranges::all_of(hearings_, has_heard);
      })) {
    Count(Tally::kLossesHeard);
    return;
  }
  const ScopedLock lock(lock_);
  for (const Hearing* hearing : hearings_) {
    if (!has_heard(hearing)) {
      Breach(hearing->name(), " was not told that its connection was lost at ", last_blow_.load(),
             "; it heard ", hearing->History(), "; the probe heard ", probe.History());
    }
  }
}

void Route::Enlist(const Hearing& hearing) const {
  const ScopedLock lock(lock_);
  hearings_.insert(&hearing);
}

void Route::Dismiss(const Hearing& hearing) const {
  const ScopedLock lock(lock_);
  hearings_.erase(&hearing);
}

}  // namespace jxhist::soak
