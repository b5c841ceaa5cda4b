#include "trace_writer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace demo {
namespace {

using namespace jxhist;

// With this many bytes unsent, logging waits for the server.
constexpr std::uint32_t kUnsentLimit = 1 << 20;

class LoggerReceiver : public Implements<IZeltoTraceLoggerReceiver> {
 public:
  // Recorded data has no "now". Without one, the logger stores nothing but what it is given.
  HRESULT GetCurrentTime(std::uint64_t* /*time*/) override { return E_NOTIMPL; }

  void OnNotify(ConnectEvent event, HRESULT result, std::uint32_t /*extra*/) override {
    const std::lock_guard lock(mutex_);
    if (Failed(result)) last_failure_ = result;
    if (event == ConnectEvent::kTraceOpen && Succeeded(result)) open_ = true;
    changed_.notify_all();
  }

  void OnValue(std::uint32_t /*value*/) override {}

  HRESULT WaitUntilOpen() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(kTimeoutMs), [this] { return open_; });
    return open_ ? S_OK : last_failure_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  HRESULT last_failure_ = ZELTO_E_TIMEOUT;
};

}  // namespace

TraceWriter::TraceWriter(const Site& site, const std::string& name) {
  const std::u16string wide_name = Widen(name);
  TraceInfo info;
  info.mask = TraceInfo::kName | TraceInfo::kHeaderAttr | TraceInfo::kTimeType;
  info.name = wide_name.c_str();

  const auto receiver = MakeCom<LoggerReceiver>();
  Check(NewZeltoTraceLoggerEx(0, &info, kUnsentLimit, /*blocking=*/true, receiver.get(),
                              logger_.Put(), site.server(), site.database()),
        "creating the logger of " + name);
  // A logger that is released before its trace is open has nowhere to send its values.
  Check(receiver->WaitUntilOpen(), "opening " + name);
}

void TraceWriter::Log(const Reading& reading) {
  const VarData value = VarData::FromDouble(reading.value);
  Check(logger_->LogValue(&value, reading.time, /*second_time=*/0, /*quality=*/0), "logging");
}

}  // namespace demo
