#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "harness/editor_fixture.h"
#include "harness/wait.h"
#include "support/temp_dir.h"
#include "support/time_zone.h"
#include "values/time_conversion.h"

namespace jxhist::test {

// A zone must be set before the library's threads run.
class InFixedZone {
  const ScopedTimeZone zone_{"EET-2"};
};

// An editor that exports traces into a folder of its own, two hours east of Greenwich.
class ExportFixture : InFixedZone, public EditorFixture {
 protected:
  using Fields = std::initializer_list<std::pair<const char*, VarData>>;

  // 2003-05-12 21:59:58 UTC, which is two seconds before midnight in that zone.
  static constexpr double kBaseSeconds = 3'135'621'598;

  static std::uint64_t At(double seconds) {
    return SecondsFractionToFileTime({kBaseSeconds, seconds});
  }

  static VarData Num(double number) { return VarData::FromDouble(number); }

  // `fields` are set last.
  NamedTable TraceRequest(const char* format, const std::filesystem::path& destination,
                          const std::vector<std::u16string>& traces, Fields fields = {}) const {
    NamedTable request = Table(format, {{"Destination", VarData(destination.u16string().c_str())},
                                        {"NumTraces", Num(static_cast<double>(traces.size()))}});
    for (std::uint32_t index = 0; index < traces.size(); ++index) {
      request.SetNamedValue(index, "Traces", VarData(Name(traces[index]).c_str()));
    }
    for (const auto& [field, value] : fields) request.SetNamedValue(0, field, value);
    return request;
  }

  // The trace "long", with a value each second.
  void StoreLongTrace(int count) {
    const TestLogger logger = OpenLogger(u"long");
    for (int index = 0; index < count; ++index) {
      const VarData value = Num(index * 1.1);
      ASSERT_TRUE(WaitUntil([&] { return logger->LogValue(&value, At(index), 0, 0) == S_OK; }));
    }
  }

  const TempDir folder_;
};

}  // namespace jxhist::test
