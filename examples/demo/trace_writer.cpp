#include "trace_writer.h"

#include "receiver.h"

namespace demo {
namespace {

using namespace jxhist;

// With this many bytes unsent, logging waits for the server.
constexpr std::uint32_t kUnsentLimit = 1 << 20;

class LoggerReceiver : public Receiver<IZeltoTraceLoggerReceiver, ConnectEvent::kTraceOpen> {
 public:
  // Recorded data has no "now". Without one, the logger stores nothing but what it is given.
  HRESULT GetCurrentTime(std::uint64_t* /*time*/) override { return E_NOTIMPL; }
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
