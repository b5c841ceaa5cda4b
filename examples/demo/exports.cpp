#include "exports.h"

#include <cstdint>
#include <iomanip>
#include <iostream>
#include <string>

namespace demo {
namespace {

using namespace jxhist;
using std::filesystem::path;

// Names are in double quotes, because they may contain the delimiter.
constexpr const char16_t* kHeaderTemplate =
    uR"(date{delimiter}time{repeat(#,0,{numTraces},"{delimiter}"\\\""{name[#]}"\\\")})"
    u"\n";
constexpr const char16_t* kRowTemplate =
    uR"({date}{delimiter}{time}{repeat(#,0,{numTraces},"{delimiter}{value[#]}")})"
    u"\n";

// Of the many reports that repeat a description, prints one for each quarter of the way.
class ProgressPrinter : public Implements<IKeldrinEditCallback> {
 public:
  HRESULT Progress(ProgressState /*state*/, NamedTable* progress) override {
    const double total = progress->GetNamedValue(0, "Total").ToDouble();
    const double complete = progress->GetNamedValue(0, "Complete").ToDouble();
    const int percent = total > 0 ? static_cast<int>(100 * complete / total) : 0;
    const VarData description = progress->GetNamedValue(0, "Description");
    if (description.Compare(description_) == 0 && percent < percent_ + kPercentStep) return S_OK;

    const char16_t* text = u"";
    description.GetUnicodeString(&text);
    std::cout << std::setw(kPercentWidth) << percent << "%  " << Narrow(text) << '\n';
    description_ = description;
    percent_ = percent;
    return S_OK;
  }

 private:
  static constexpr int kPercentStep = 25;
  static constexpr int kPercentWidth = 5;

  VarData description_;
  int percent_ = 0;
};

ComPtr<IKeldrinEdit3> OpenEditor(const Site& site) {
  ComPtr<IKeldrinEdit> editor;
  Check(NewKeldrinEdit(site.server(), site.database(), MakeCom<ProgressPrinter>().get(),
                       editor.Put()),
        "creating the editor");
  return editor.As<IKeldrinEdit3>();
}

// The time range is left out, and so it is open at both ends.
NamedTable TraceRequest(const char* type, const PlantData& data, const path& file) {
  NamedTable request(type);
  request.SetNamedValue(0, "Destination", VarData(file.u16string().c_str()));
  request.SetNamedValue(0, "NumTraces", VarData::FromDouble(static_cast<double>(data.size())));
  for (std::uint32_t index = 0; index < data.size(); ++index) {
    request.SetNamedValue(index, "Traces", VarData(Widen(PlantName(data[index].name)).c_str()));
  }
  return request;
}

void ExportText(IKeldrinEdit3& editor, const PlantData& data, const path& file) {
  std::cout << "\nTemplate export to " << file.string() << '\n';
  NamedTable request = TraceRequest("Keldrin4Export", data, file);
  request.SetNamedValue(0, "Delimiter", VarData(u","));
  request.SetNamedValue(0, "KeldrinHeaderFormat", VarData(kHeaderTemplate));
  request.SetNamedValue(0, "KeldrinRowFormat", VarData(kRowTemplate));
  Check(editor.Keldrin4Export(&request), "the template export");
}

void ExportQuorin(IKeldrinEdit3& editor, const PlantData& data, const path& file) {
  std::cout << "\nQuorin export to " << file.string() << '\n';
  NamedTable request = TraceRequest("Keldrin4QuorinExport", data, file);
  Check(editor.Keldrin4QuorinExport(&request), "the Quorin export");
}

void ExportAlarms(IKeldrinEdit3& editor, const path& file) {
  std::cout << "\nAlarm export to " << file.string() << '\n';
  NamedTable request("ExportAlarms");
  request.SetNamedValue(0, "Filename", VarData(file.u16string().c_str()));
  Check(editor.ExportAlarms(&request), "the alarm export");
}

}  // namespace

void ShowExports(const Site& site, const PlantData& data, const path& folder) {
  const ComPtr<IKeldrinEdit3> editor = OpenEditor(site);
  ExportText(*editor, data, folder / "demo.csv");
  ExportQuorin(*editor, data, folder / "demo.dat");
  ExportAlarms(*editor, folder / "alarms.csv");
}

}  // namespace demo
