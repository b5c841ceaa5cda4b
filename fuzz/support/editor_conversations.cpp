/*
 * Drives the library's calls for maintaining, archiving, browsing and exporting a database. Each
 * conversation fills tables with arguments, makes its calls through an ImpatientEditor and hands
 * the results to Site::Expect. The editor has a second thread that cancels from outside while the
 * conversation's own thread is inside a call.
 */
#include <initializer_list>
#include <thread>
#include <utility>

#include "fuzz/support/conversations.h"
#include "fuzz/support/plant.h"
#include "support/temp_dir.h"
#include "values/text.h"

namespace jxhist::fuzz {
namespace {

// Like a user, it cancels an operation whose answer does not come or whose steps do not end.
class ImpatientEditor {
 public:
  explicit ImpatientEditor(const Site& site) {
    ComPtr<IKeldrinEdit> created;
    Check(NewKeldrinEdit(kServer, kDatabase, nullptr, created.Put()) == S_OK);
    editor_ = created.As<IKeldrinEdit3>();
    // Await returns true once the stop is requested. Each time it gives up before that, the
    // operation is cancelled. The thread refers to the site, which must therefore outlive the
    // editor.
    user_ = std::jthread([this, &site](const std::stop_token& stop) {
      const auto ended = [&] { return stop.stop_requested(); };
      while (!site.Await(ended)) editor_->Cancel();
    });
  }

  IKeldrinEdit3* operator->() const { return editor_.get(); }

 private:
  ComPtr<IKeldrinEdit3> editor_;
  // Declared after the editor, so it is destroyed first: its destructor requests the stop and
  // joins while editor_ is still valid.
  std::jthread user_;
};

NamedTable Table(const char* format,
                 std::initializer_list<std::pair<const char*, VarData>> fields) {
  NamedTable table(format);
  for (const auto& [field, value] : fields) table.SetNamedValue(0, field, value);
  return table;
}

void ReadFolder(IZeltoBrowser& browser) {
  // The caller frees the three strings of an item. The reset clears the freed pointers before the
  // next call, and SysFreeString accepts null.
  for (BrowseItem item; browser.GetNextItem(~0U, &item) == S_OK; item = {}) {
    for (const BSTR name : {item.name, item.secondName, item.thirdName}) SysFreeString(name);
  }
}

}  // namespace

void Maintain(const Site& site) {
  const ImpatientEditor editor(site);
  NamedTable statistics = Table("TraceStatisticsRequest", {{"Traces", VarData(kNumbers)}});
  NamedTable renaming = Table("RenameTraces", {{"OldName", VarData(kMixed)},
                                               {"NewName", VarData(uR"(\\srv\plant\'a b'.c)")}});
  NamedTable deletion = Table("DeleteTracesByURL", {{"Traces", VarData(kNumbers)}});
  NamedTable result("");
  // The order matters: reading comes before renaming and deleting, and the database itself goes
  // last, when no later call needs it.
  site.Expect(editor->TraceNames(&result));
  site.Expect(editor->DBStatistics(&result));
  site.Expect(editor->TraceStatistics(&statistics, &result));
  site.Expect(editor->RenameTraces(&renaming));
  site.Expect(editor->DeleteTraces(&deletion));
  site.Expect(editor->CompactDatabase());
  site.Expect(editor->DeleteDatabase());
}

void Archive(const Site& site) {
  const ImpatientEditor editor(site);
  NamedTable traces = Table("Archive", {{"DestinationPath", VarData(u"copy")}});
  NamedTable alarms = Table("ArchiveAlarms", {{"DestinationMachine", VarData(kServer)},
                                              {"DestinationPath", VarData(u"copy")},
                                              {"Destructive", VarData::FromDouble(1)}});
  site.Expect(editor->Archive(&traces));
  site.Expect(editor->ArchiveAlarms(&alarms));
}

void Browse(const Site& site) {
  const ImpatientEditor editor(site);
  ComPtr<IZeltoBrowser> browser;
  if (!site.Expect(editor->CreateBrowser(nullptr, browser.Put()))) return;
  for (const char16_t* folder : {kProcess, kBatches}) {
    site.Expect(browser->SetCurrentFolder(folder));
    ReadFolder(*browser);
  }
  // This is the same browser through its other interface, so the ReadFolder below lists what this
  // call selected.
  site.Expect(browser.As<IZeltoBrowserEx>()->SetCurrentFolderToLeaf(kProcess));
  ReadFolder(*browser);
}

void Export(const Site& site) {
  // Declared before the editor, so the folder is removed only after the editor and its thread are
  // gone.
  const test::TempDir folder;
  const VarData file(FromUtf8((folder.path() / "out.dat").string()).c_str());
  NamedTable alarms = Table("ExportAlarms", {{"Filename", file}});
  NamedTable traces =
      Table("Keldrin4Export", {{"NumTraces", VarData::FromDouble(2)},
                               {"Traces", VarData(kNumbers)},
                               {"Destination", file},
                               {"KeldrinRowFormat", VarData(u"{date}{time}{value}{value[1]}")}});
  // Table fills row 0 only. The second trace goes into row 1, to match the NumTraces of 2.
  traces.SetNamedValue(1, "Traces", VarData(kMixed));

  const ImpatientEditor editor(site);
  site.Expect(editor->ExportAlarms(&alarms));
  site.Expect(editor->Keldrin4Export(&traces));
  traces.SetHeader("Keldrin4QuorinExport");
  site.Expect(editor->Keldrin4QuorinExport(&traces));
}

}  // namespace jxhist::fuzz
