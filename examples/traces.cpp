// Logs a value and reads it back. Usage: traces_example [HOST:PORT]
#include <jxhist/jxhist.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <semaphore>

using namespace jxhist;
using namespace std::chrono_literals;

struct Receiver : Implements<IZeltoTraceLoggerReceiver> {
  void OnNotify(ConnectEvent event, HRESULT result, std::uint32_t) override {
    if (event == ConnectEvent::kTraceOpen && Succeeded(result)) opened.release();
  }
  HRESULT GetCurrentTime(std::uint64_t*) override { return E_NOTIMPL; }  // store only what we log
  void OnValue(std::uint32_t) override {}
  std::counting_semaphore<> opened{0};
};

HRESULT LogAndRead(const char16_t* server) {
  const TraceInfo info{.mask = TraceInfo::kName | TraceInfo::kHeaderAttr | TraceInfo::kTimeType,
                       .name = uR"(\\plant\boiler\pressure)"};
  const auto receiver = MakeCom<Receiver>();
  ComPtr<IZeltoTraceLogger> logger;
  HRESULT result = NewZeltoTraceLoggerEx(0, &info, /*limit=*/0, /*blocking=*/false, receiver.get(),
                                         logger.Put(), server, u"examples");
  if (Failed(result)) return result;
  if (!receiver->opened.try_acquire_for(5s)) return ZELTO_E_TIMEOUT;

  const auto unix_time = std::chrono::system_clock::now().time_since_epoch();
  const std::uint64_t now = unix_time / 100ns + 11'644'473'600 * 10'000'000;  // 100 ns since 1601
  const VarData value = VarData::FromDouble(4.2);
  result = logger->LogValue(&value, now, /*second_time=*/0, /*quality=*/0);
  if (Failed(result)) return result;
  logger.Reset();  // returns when the server has the value

  ComPtr<IZeltoTrace> trace;
  ComPtr<IZeltoTraceQuery> query;
  result = NewZeltoTraceEx(0, info.name, nullptr, trace.Put(), server, u"examples");
  if (Succeeded(result)) result = trace->CreateQuery(now, now, /*timeout_ms=*/5000, query.Put());
  VarData stored;
  std::uint64_t time = 0;
  std::uint32_t quality = 0;
  std::uint16_t stepped = 0;
  while (Succeeded(result) && stored.tag() != VarTag::kNumber) {  // a logger starts with a break
    result = query->Next(&stored, &time, &quality, &stepped);
  }
  if (Succeeded(result)) std::cout << "pressure = " << stored.ToDouble() << '\n';
  return result;
}

int main(int argc, char** argv) {
  const std::filesystem::path server = argc > 1 ? argv[1] : ".";  // a path converts to UTF-16
  ZeltoTraceStartup();
  const HRESULT result = LogAndRead(server.u16string().c_str());
  ZeltoTraceCleanup();
  if (Succeeded(result)) return 0;
  std::cerr << "error 0x" << std::hex << result << "; is keldrind running at " << server << "?\n";
  return 1;
}
