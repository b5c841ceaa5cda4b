/*
 * Builds a small database by logging through the library to a site without edits, and hands out
 * copies of its file. CopyPlant runs BuildPlant once and afterwards only writes the stored bytes.
 * The logging helpers take any site, so they also work where answers are damaged and a logger may
 * never connect.
 */
#include "fuzz/support/plant.h"

#include <string>
#include <utility>

#include "VQComponents/vqcom/flexdata/rv_flex.h"
#include "VQComponents/vqcom/include/vqcom/vqstr.h"
#include "fuzz/support/receivers.h"
#include "support/temp_dir.h"

namespace jxhist::fuzz {
namespace {

constexpr std::string_view kDatabaseFile = "plant.db";

class LoggerReceiver final : public Receiver<IZeltoTraceLoggerReceiver, ConnectEvent::kTraceOpen> {
  // The time is fixed, so what the logger learns here does not depend on the clock.
  HRESULT GetCurrentTime(std::uint64_t* time) override {
    *time = kEnd;
    return S_OK;
  }
};

class EventLoggerCallback final
    : public Receiver<IZeltoEventLoggerCallback, ConnectEvent::kDataBaseOpen> {
  void OnServerValue(std::uint32_t /*value*/) override {}
};

// The start of a batch, as an ID trace holds it.
void LogBatch(const Site& site, IZeltoTraceLogger& logger) {
  const std::uint32_t words[] = {7, 0};
  const char* const names[] = {"tank.level", "tank.notes"};
  const std::uint32_t count = 2;
  CVQCStr batch_id("first");
  CRvFlex batch(&batch_id);
  CRvFlex log_id;
  CRvFlex traces;
  // One dimension of two elements. The same count describes both arrays, so words and names must
  // keep equal lengths.
  log_id.SetArray(FlexType::kU32, 1, &count, words);
  traces.SetStringArray(FlexType::kWString, 1, &count, names);

  CRvFlex start(1);
  for (const auto& [name, attribute] :
       {std::pair{"Log ID", &log_id}, {"Batch ID", &batch}, {"Traces", &traces}}) {
    CVQCStr key(name);
    site.Expect(start.SetAttribute(&key, attribute));
  }
  VarData image;
  // The whole flex image, attributes included, is logged as the raw bytes of a single value.
  image.SetRaw(start.GetData(), start.GetLength());
  site.Expect(logger.LogValue(&image, kStart, 0, 0));
}

std::string BuildPlant() {
  const test::TempDir folder;
  {
    const Site site(folder.path(), /*edits=*/{});
    // Both traces have several pages, and the wide text is too long for one.
    LogNumbers(site, *OpenLogger(site, kNumbers), kStart, 400);
    // The length counts characters, or bytes for the raw value. The wide text takes 4200 bytes, as
    // a char16_t has two.
    LogMixed(site, *OpenLogger(site, kMixed), kStart, 2100);
    LogBatch(site, *OpenLogger(site, kBatches));
    LogEvents(site, kStart);
  }
  // The inner scope has destroyed the site before the file is read.
  return test::ReadFile(folder.path() / kDatabaseFile);
}

}  // namespace

void CopyPlant(const std::filesystem::path& data_dir) {
  // Built on the first call only, which creates and destroys a Site of its own.
  static const std::string plant = BuildPlant();
  test::WriteFile(data_dir / kDatabaseFile, plant);
}

ComPtr<IZeltoTraceLogger> OpenLogger(const Site& site, const char16_t* name, double quantum) {
  TraceInfo info{.mask = TraceInfo::kName | TraceInfo::kHeaderAttr | TraceInfo::kTimeType,
                 .quantum = quantum,
                 .name = name};
  // The mask tells which fields count, so a quantum of 0 leaves its bit unset and the trace not
  // marked as stepped.
  if (quantum != 0) info.mask |= TraceInfo::kQuantum | TraceInfo::kStepped;
  const auto receiver = MakeCom<LoggerReceiver>();
  ComPtr<IZeltoTraceLogger> logger;
  Check(NewZeltoTraceLogger(0, &info, 0, false, receiver.get(), logger.Put()) == S_OK);
  site.Await([&] { return receiver->connected(); });
  return logger;
}

void LogNumbers(const Site& site, IZeltoTraceLogger& logger, std::uint64_t time, int count) {
  for (int i = 0; i < count; ++i) {
    const VarData value = VarData::FromDouble(i % 7);
    // The first value falls one second after the given time. The last argument goes up every 100
    // values: 400 values give 0 to 3.
    site.Expect(logger.LogValue(&value, time += kSecond, 0, i / 100));
  }
}

void LogMixed(const Site& site, IZeltoTraceLogger& logger, std::uint64_t time, std::size_t length) {
  VarData bytes;
  bytes.SetRaw(std::string(length, 'b').data(), static_cast<std::uint32_t>(length));
  for (const VarData& value :
       {VarData::FromBits(VarTag::kBool, 1), VarData::FromBits(VarTag::kBool, 0),
        VarData(std::string(length, 'n').c_str()), VarData::FromBits(VarTag::kMarker), bytes,
        VarData(std::u16string(length, u'Ω').c_str())}) {
    site.Expect(logger.LogValue(&value, time += kSecond, 0, 0));
  }
}

ComPtr<IZeltoEventLogger> LogEvents(const Site& site, std::uint64_t time) {
  const auto callback = MakeCom<EventLoggerCallback>();
  ComPtr<IZeltoEventLogger> logger;
  Check(NewZeltoEventLogger(0, kProcess, callback.get(), logger.Put()) == S_OK);
  site.Await([&] { return callback->connected(); });

  const char16_t* const areas[] = {u"north", u"Ω"};
  std::uint32_t id = 0;
  site.Expect(logger->LogEvent(time, u"pump", u"ann", 2, areas, 5, u"started"));
  site.Expect(logger->SetAlarm(time + 1, u"tank", 1, areas, u"high", u"ann", u"x", 9, false, &id));
  // This uses the id from the first SetAlarm. The second one overwrites it, and its alarm stays
  // set.
  site.Expect(logger->ResetAlarm(time + 2, id, true));
  site.Expect(logger->SetAlarm(time + 3, u"tank", 2, areas, u"low", nullptr, u"y", 9, true, &id));
  return logger;
}

}  // namespace jxhist::fuzz
