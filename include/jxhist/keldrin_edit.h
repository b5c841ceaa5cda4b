#pragma once

#include <cstdint>

#include "jxhist/api.h"
#include "jxhist/browser.h"
#include "jxhist/named_table.h"
#include "jxhist/unknown.h"

// The administration of one database. Requests, results and progress reports are tables, whose
// fields docs/tables.md lists.
//
// An operation runs on the caller's thread and returns when it has ended. One editor runs one
// operation at a time, and only Cancel may be called meanwhile. Tables stay the caller's.
//
// Beside the server's own refusals, an operation can fail with:
//
//   E_INVALIDARG           a table is null, or is not of the type that the operation takes
//   ZELTO_E_DISCONNECTED   there is no connection, or it was lost before the reply came, so the
//                          server may have done the work; the editor works again once it is back
//   ZELTO_E_NOT_SUPPORTED  the server is too old: it answered the question of its version with
//                          an older one, or with none
//   ZELTO_E_BAD_REPLY      the server's reply was malformed
//   ZELTO_E_TIMEOUT        it was called from a callback, on a thread that it would wait for

namespace jxhist {

/// Where an operation stands when it reports.
enum class ProgressState : std::int32_t {
  /// More reports follow.
  kRunning = 1,
  /// The operation has ended. Only its result says whether it worked.
  kEnded = 2,
  /// The operation has failed, was cancelled, or could not start on this server.
  kFailed = 3,
};

/// The application's side of an editor, which holds a reference to it.
class IKeldrinEditCallback : public IUnknown {
 public:
  /// Runs on the thread of the operation, which waits for it. It may call Cancel, and nothing else
  /// of that editor. `progress` lasts until the call returns: a "ProgressBar" with the numbers
  /// "Complete" and "Total", in the operation's own unit, and the wide text "Description".
  ///
  /// E_ABORT for a step of Archive cancels that run. Any other result is ignored.
  virtual HRESULT Progress(ProgressState state, NamedTable* progress) = 0;

 protected:
  ~IKeldrinEditCallback() = default;
};

/// An editor of one database. It comes from NewKeldrinEdit.
class IKeldrinEdit : public IUnknown {
 public:
  static constexpr IID kIid{
      0x3335B5B0, 0x130A, 0x11D4, {0x90, 0x6E, 0x00, 0x60, 0x08, 0xC9, 0xD8, 0xBF}};

  /// Has the server copy traces as an "Archive" table says, and reports each of its steps. A cancel
  /// ends the run before the next step, with E_ABORT.
  virtual HRESULT Archive(NamedTable* request) = 0;

  /// Writes traces to a text file, laid out by the templates of a "Keldrin4Export" table (see
  /// docs/templates.md). A cancel ends the rows early: the footer is still written, and the result
  /// is S_OK. E_FAIL if the file cannot be opened or written. ZELTO_E_READ_FAILED if a trace is
  /// deleted or renamed, or the database deleted, while it is read: the file keeps the rows written
  /// so far, without the footer.
  virtual HRESULT Keldrin4Export(NamedTable* request) = 0;

  /// Asks the running operation to stop, and returns at once. Any thread may call it. Only the
  /// archives, the exports and the compaction heed it; if none of them runs, it stops the next one.
  /// It also ends a browser's long wait for an ID trace.
  virtual void Cancel() = 0;

  /// Deletes the traces of a "DeleteTracesByURL" table. E_NOTIMPL for a "DeleteTracesByID" table.
  virtual HRESULT DeleteTraces(NamedTable* request) = 0;

  /// Deletes the database with all its traces and events.
  virtual HRESULT DeleteDatabase() = 0;

  /// Gives the database's free pages back, and reports each step. The last report is kEnded even
  /// after a failed step. A cancel ends it after the step under way, with S_OK.
  virtual HRESULT CompactDatabase() = 0;

  /// Replaces `*result` by a "TraceNames" table, with one name a record in the field "Traces".
  /// A failure leaves it as it was.
  virtual HRESULT TraceNames(NamedTable* result) = 0;

  /// Renames traces as a "RenameTraces" table says.
  virtual HRESULT RenameTraces(NamedTable* request) = 0;

  /// Replaces `*result` by the server's "DBStatistics" table. A table of another type is stored
  /// too, with E_UNEXPECTED; any other failure leaves `*result` as it was.
  virtual HRESULT DBStatistics(NamedTable* result) = 0;

  /// The same for the "TraceStatisticsResponse" to a "TraceStatisticsRequest".
  virtual HRESULT TraceStatistics(NamedTable* request, NamedTable* response) = 0;

 protected:
  ~IKeldrinEdit() = default;
};

/// Adds browsing.
class IKeldrinEdit2 : public IKeldrinEdit {
 public:
  static constexpr IID kIid{
      0x3335B5B1, 0x130A, 0x11D4, {0x90, 0x6E, 0x00, 0x60, 0x08, 0xC9, 0xD8, 0xBF}};

  /// Stores a reference to a new browser of the database's folders. It holds references to this
  /// editor and to `context`, which may be null, and its requests are operations of this editor.
  virtual HRESULT CreateBrowser(IUnknown* context, IZeltoBrowser** browser) = 0;

 protected:
  ~IKeldrinEdit2() = default;
};

/// Adds the operations on alarms, and the Quorin export.
///
/// ArchiveAlarms and ExportAlarms need the threads that call OnNotify and OnData, and so give
/// ZELTO_E_TIMEOUT at once if they are called on one of those.
class IKeldrinEdit3 : public IKeldrinEdit2 {
 public:
  static constexpr IID kIid{
      0x43498CC6, 0x593A, 0x4C04, {0xB4, 0xD2, 0x00, 0xD9, 0xEA, 0x95, 0xF8, 0x07}};

  /// Copies the alarms and events that an "ArchiveAlarms" table selects into another database, on
  /// any server, and then deletes them here if it says so. A cancel gives E_ABORT, unless it comes
  /// once the run is being recorded in both databases: the run is complete then.
  virtual HRESULT ArchiveAlarms(NamedTable* request) = 0;

  /// Writes the alarms and events that an "ExportAlarms" table selects to a comma-separated file.
  /// A cancel gives E_ABORT, and a file that cannot be opened or written E_FAIL. After either, or a
  /// lost connection, the file keeps the rows written so far.
  virtual HRESULT ExportAlarms(NamedTable* request) = 0;

  /// Writes the traces of a "Keldrin4QuorinExport" table as a Quorin header file with its channel
  /// files. A cancel cuts the traces short, and the result is S_OK. ZELTO_E_READ_FAILED if a trace
  /// is deleted or renamed, or the database deleted, while it is read: the header then lists only
  /// the traces before it.
  virtual HRESULT Keldrin4QuorinExport(NamedTable* request) = 0;

 protected:
  ~IKeldrinEdit3() = default;
};

extern "C" {

/// Stores a reference to a new editor of `database` on the computer `server`, or null if it fails.
/// The editor answers to all three interfaces. Nothing is sent until its first operation, which
/// creates a database that is missing. `callback` may be null.
///
/// E_INVALIDARG for a null or empty name, E_UNEXPECTED before ZeltoTraceStartup.
JXHIST_API HRESULT NewKeldrinEdit(const char16_t* server, const char16_t* database,
                                  IKeldrinEditCallback* callback, IKeldrinEdit** editor);

}  // extern "C"

}  // namespace jxhist
