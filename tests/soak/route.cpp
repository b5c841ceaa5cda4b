#include "soak/route.h"

#include <utility>

namespace jxhist::soak {

Route::Route(std::u16string computer) : computer_(std::move(computer)) {
  const std::u16string name = ProcessName() + u"\\probe";
  Require("NewZeltoTraceEx", NewZeltoTraceEx(0, name.c_str(), /*receiver=*/nullptr, probe_.Put(),
                                             computer_.c_str(), kDatabase));
}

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

}  // namespace jxhist::soak
