/*
 * Writes the selected alarms to a file while the calling thread waits and reports progress.
 * ExportAlarms checks the whole request before an AlarmExport opens the file. The run then starts
 * a query that delivers to the receiver, and loops until the receiver is over or the user cancels.
 * The file is taken from the receiver before it is closed, and a last report tells how the run
 * ended.
 */
#include "admin/export/alarm_export.h"

#include <cstdint>
#include <string>

#include "admin/alarms/alarm_progress.h"
#include "admin/alarms/alarm_selection.h"
#include "admin/editor/tables.h"
#include "events/events_dbase.h"
#include "events/receivers/export_rx.h"
#include "sessions/session.h"
#include "values/exception.h"
#include "values/output_file.h"
#include "vq/rpx/osdep/text_conversion.h"

namespace jxhist {
namespace {

void Require(HRESULT result, const char* text) {
  if (Failed(result)) throw Exception(text, result);
}

// One run. The receiver writes the file, and this waits for it.
class AlarmExport {
 public:
  // Mode "w" empties an existing file, so this object must not be made before the request has been
  // checked. The receiver gets the file only after it is known to be open.
  AlarmExport(Editor& editor, const std::string& path) : editor_(editor), file_(path.c_str(), "w") {
    if (file_.IsOpen() == nullptr) throw Exception("Unable to open file for export", E_FAIL);
    receiver_->SetFile(&file_);
  }
  // A batch that is being delivered keeps the receiver for longer than its events object.
  ~AlarmExport() { receiver_->SetFile(nullptr); }

  AlarmExport(const AlarmExport&) = delete;
  AlarmExport& operator=(const AlarmExport&) = delete;

  HRESULT Run(const AlarmSelection& selection);

 private:
  void StartAlarmExport(const AlarmSelection& selection);
  // False if it was cancelled.
  bool WaitForEnd();
  HRESULT CloseFile();
  HRESULT Fail(const std::u16string& text, HRESULT result);

  Editor& editor_;
  OutputFile file_;
  const ComPtr<ExportRX> receiver_ = MakeCom<ExportRX>();
  // Declared last, so it is released first, then the receiver, and the file last of all.
  ComPtr<IZeltoEvents> events_;
};

HRESULT AlarmExport::Run(const AlarmSelection& selection) {
  StartAlarmExport(selection);
  const bool ended = WaitForEnd();
  // The file is closed after a cancel too, but then the cancel decides the result, whatever the
  // close returns.
  const HRESULT closed = CloseFile();
  if (!ended) return Fail(u"Export was cancelled by the user.", E_ABORT);

  // The receiver's failure outranks one from closing. A run that received everything still fails
  // if the file cannot be closed.
  const HRESULT result = Failed(receiver_->result()) ? receiver_->result() : closed;
  if (result == ZELTO_E_DISCONNECTED) {
    return Fail(u"Export was halted, database is disconnected.", result);
  }
  if (Failed(result)) {
    return Fail(u"Export was halted by error 0x" + ResultDigits(result) + u'.', result);
  }
  editor_.progress().ReportProgress(kAlarmProgressTotal, kAlarmProgressTotal,
                                    u"Operation complete.", ProgressState::kEnded);
  return S_OK;
}

void AlarmExport::StartAlarmExport(const AlarmSelection& selection) {
  // The session and the database are released on return; `events_` is the one reference that this
  // class keeps for the run.
  const auto session = MakeCom<ZeltoDirectSession>();
  ComPtr<IZeltoDirectEvents> database;
  Require(session->OpenEvents(editor_.server().c_str(), editor_.database().c_str(), database.Put()),
          "Unbable to open the database.");
  Require(database->OpenEvents(u"*", receiver_.get(), events_.Put()),
          "Unable to open the database.");
  Require(selection.StartQuery(*events_), "Unable to start the query.");
}

bool AlarmExport::WaitForEnd() {
  ProgressReporter& progress = editor_.progress();
  // The number of alarms is not known ahead, so the bar runs round: with a total of 100, report 99
  // shows 99 and report 100 shows 0 again.
  for (std::int64_t reports = 1; !progress.cancelled(); ++reports) {
    progress.ReportProgress(reports % kAlarmProgressTotal, kAlarmProgressTotal,
                            u"Writing to file...");
    receiver_->Wait(kAlarmReportPeriod);
    // No receiver hears of a query that the server refuses. It would be sent again for ever.
    receiver_->Check(static_cast<const EventsDBase&>(*events_).send_failure());
    if (receiver_->IsOver()) break;
  }
  // The flag is read again here, so a cancel that arrives during the last wait counts, even if the
  // receiver is already over.
  return !progress.cancelled();
}

HRESULT AlarmExport::CloseFile() {
  // Detached first, so that a batch still being delivered does not write to a closed file.
  receiver_->SetFile(nullptr);
  return file_.Close() ? S_OK : E_FAIL;
}

HRESULT AlarmExport::Fail(const std::u16string& text, HRESULT result) {
  editor_.progress().ReportProgress(0, kAlarmProgressTotal, text, ProgressState::kFailed);
  return result;
}

}  // namespace

HRESULT ExportAlarms(Editor& editor, const NamedTable* request) {
  const CancelScope cancel_scope(editor.progress());
  editor.progress().ReportProgress(0, 1, u"Preparing to export...");
  if (!HasFormat(request, "ExportAlarms")) {
    throw Exception("Invalid Argument was passed in.", E_INVALIDARG);
  }
  // The whole request is read first, so that a bad one leaves an existing file alone.
  const AlarmSelection selection(*request);
  selection.CheckFilterTypes();
  const std::string path = vq::rpx::osdep::WideToAnsi(TableFields(*request).Text("Filename"));
  // Tested before the AlarmExport is made, so a refusal here leaves an existing file as it was.
  if (!CanAwaitEvents()) return ZELTO_E_TIMEOUT;
  return AlarmExport(editor, path).Run(selection);
}

}  // namespace jxhist
