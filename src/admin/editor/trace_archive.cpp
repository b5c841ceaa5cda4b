#include "admin/editor/trace_archive.h"

#include <cstdint>
#include <string>

#include "admin/editor/tables.h"
#include "values/boundary.h"

namespace jxhist {
namespace {

constexpr char kHandleField[] = "ArchiveHandle";
// What the reports count to until the server's steps bring its own numbers.
constexpr std::int32_t kProvisionalTotal = 100;
constexpr int kFailureDigits = 16;

// One run on the server, which lives from the reply to its start until it is told to stop.
class ArchiveRun {
 public:
  explicit ArchiveRun(Editor& editor)
      : transport_(editor.transport()), progress_(editor.progress()) {}

  HRESULT Run(const NamedTable& request) {
    HRESULT result = Start(request);
    if (Succeeded(result)) Announce(u"Archiving...");
    while (Succeeded(result) && complete_ < total_ && !progress_.cancelled()) result = Step();
    return result;
  }

  // What was copied stays copied, so the answer does not change the run's result.
  void Stop() {
    if (handle_.tag() == VarTag::kEmpty) return;
    transport_.SendRequest(RequestCode::kArchiveStop, HandleTable("ArchiveStop"));
  }

  // Makes the last report, and returns the result that goes with it.
  HRESULT Finish(HRESULT result) {
    if (progress_.cancelled()) {
      progress_.ReportRun(u"Operation cancelled.", 0, total_, ProgressState::kFailed);
      return E_ABORT;
    }
    if (Failed(result)) {
      progress_.ReportRun(u"Operation failed with code: 0x" + ResultDigits(result, kFailureDigits),
                          0, total_, ProgressState::kFailed);
    } else {
      progress_.ReportRun(u"Operation complete.", total_, total_, ProgressState::kEnded);
    }
    return result;
  }

 private:
  HRESULT Start(const NamedTable& request) {
    Announce(u"Connecting...");
    if (const HRESULT result = transport_.Connect(); Failed(result)) return result;

    Announce(u"Preparing to archive...");
    NamedTable response{VarData()};
    const HRESULT result =
        ReadTable(transport_.SendRequest(RequestCode::kArchiveStart, request), response);
    if (Failed(result)) return result;
    if (!HasFormat(&response, "ArchiveResponse")) return E_FAIL;

    const TableFields fields(response);
    handle_ = fields.Value(kHandleField);
    total_ = fields.Integer(kTotalField);
    return result;
  }

  // An answer that is no progress report counts for nothing, and the server is asked again.
  HRESULT Step() {
    NamedTable report{VarData()};
    const HRESULT result = ReadTable(
        transport_.SendRequest(RequestCode::kArchiveStep, HandleTable("ArchiveContinue")), report);
    if (!HasFormat(&report, kProgressFormat)) return result;

    const TableFields fields(report);
    complete_ = fields.Integer(kCompleteField);
    total_ = fields.Integer(kTotalField);
    if (progress_.Deliver(ProgressState::kRunning, report) == E_ABORT) progress_.Cancel();
    return result;
  }

  void Announce(const std::u16string& description) {
    progress_.ReportRun(description, 0, kProvisionalTotal);
  }

  NamedTable HandleTable(const char* format) const {
    NamedTable table(format);
    table.SetNamedValue(0, kHandleField, handle_);
    return table;
  }

  AdminTransport& transport_;
  ProgressReporter& progress_;
  VarData handle_;
  std::int32_t complete_ = 0;
  std::int32_t total_ = 0;
};

}  // namespace

HRESULT Archive(Editor& editor, const NamedTable* request) {
  const CancelScope cancel_scope(editor.progress());
  const HRESULT checked = editor.CheckServerVersion(u"Archiving Trace is not supported for %s.");
  if (checked != S_OK) return checked;

  ArchiveRun run(editor);
  const HRESULT result =
      NoThrow([&] { return HasFormat(request, "Archive") ? run.Run(*request) : E_INVALIDARG; });
  IgnoreExceptions([&] { run.Stop(); });
  return run.Finish(result);
}

}  // namespace jxhist
