// Lists the traces of the database that the other examples write, archives them and compacts the
// database. Usage: administration_example [HOST:PORT]
#include <jxhist/jxhist.h>

#include <filesystem>
#include <iostream>
#include <string>

using namespace jxhist;

std::string Text(const VarData& value) {
  const char16_t* text = u"";
  value.GetUnicodeString(&text);
  return std::filesystem::path(text).string();
}

// Runs on the thread of the operation that it reports on.
struct ProgressPrinter : Implements<IKeldrinEditCallback> {
  HRESULT Progress(ProgressState state, NamedTable* progress) override {
    if (state != ProgressState::kRunning) return S_OK;
    std::cout << "  " << progress->GetNamedValue(0, "Complete").ToI64() << " of "
              << progress->GetNamedValue(0, "Total").ToI64() << '\n';
    return S_OK;
  }
};

HRESULT ListTraces(IKeldrinEdit& editor) {
  NamedTable names("TraceNames");
  if (const HRESULT result = editor.TraceNames(&names); Failed(result)) return result;
  std::cout << "traces: " << names.RowCount() << '\n';
  for (std::uint32_t record = 0; record < names.RowCount(); ++record) {
    std::cout << "  " << Text(names.GetNamedValue(record, "Traces")) << '\n';
  }
  return S_OK;
}

// A request that names no traces copies them all. A later run adds only what is new.
HRESULT Archive(IKeldrinEdit& editor) {
  NamedTable request("Archive");
  request.SetNamedValue(0, "DestinationPath", VarData(u"examples_archive"));
  std::cout << "archiving to examples_archive\n";
  return editor.Archive(&request);
}

HRESULT Compact(IKeldrinEdit& editor) {
  std::cout << "compacting\n";
  NamedTable statistics("DBStatistics");
  HRESULT result = editor.CompactDatabase();
  if (Succeeded(result)) result = editor.DBStatistics(&statistics);
  if (Failed(result)) return result;
  std::cout << "free pages: " << statistics.GetNamedValue(0, "FreePages").ToI64() << " of "
            << statistics.GetNamedValue(0, "TotalPages").ToI64() << '\n';
  return S_OK;
}

// There is no connection to wait for: each operation waits for the server itself.
HRESULT Administer(const char16_t* server) {
  const auto printer = MakeCom<ProgressPrinter>();
  ComPtr<IKeldrinEdit> editor;
  HRESULT result = NewKeldrinEdit(server, u"examples", printer.get(), editor.Put());
  if (Succeeded(result)) result = ListTraces(*editor);
  if (Succeeded(result)) result = Archive(*editor);
  if (Succeeded(result)) result = Compact(*editor);
  return result;
}

int main(int argc, char** argv) {
  const std::filesystem::path server = argc > 1 ? argv[1] : ".";  // a path converts to UTF-16
  ZeltoTraceStartup();
  const HRESULT result = Administer(server.u16string().c_str());
  ZeltoTraceCleanup();
  if (Succeeded(result)) return 0;
  std::cerr << "error 0x" << std::hex << result << "; is keldrind running at " << server << "?\n";
  return 1;
}
