/*
 * Looks up the handler of a request by its code, runs it, and answers with its reply or with an
 * error. RunHandler leaves by an exception when it refuses a request, and Dispatch alone turns
 * exceptions into results for the client. A new kind of request needs just its handler and an
 * entry in the table.
 */
#include "server/dispatch.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include "server/admin/archive_requests.h"
#include "server/admin/folder_requests.h"
#include "server/admin/maintenance_requests.h"
#include "server/admin/statistics_requests.h"
#include "server/database_requests.h"
#include "server/events/event_requests.h"
#include "server/traces/open_requests.h"
#include "server/traces/reader_requests.h"
#include "server/traces/writer_requests.h"
#include "values/boundary.h"

namespace keldrin {
namespace {

using jxhist::RequestCode;

struct Route {
  RequestCode code;
  void (*handler)(Request&);
};

constexpr Route kRoutes[] = {
    // Databases.
    {RequestCode::kOpenDataBase, HandleOpenDataBase},
    {RequestCode::kReleaseDataBase, HandleReleaseDataBase},
    {RequestCode::kServerVersion, HandleServerVersion},

    // Traces.
    {RequestCode::kOpenTrace, HandleOpenTrace},
    {RequestCode::kOpenTraces, HandleOpenTraces},
    {RequestCode::kReleaseTrace, HandleReleaseTrace},
    {RequestCode::kRequestWritePermissions, HandleRequestWritePermissions},
    {RequestCode::kSetInfo, HandleSetInfo},
    {RequestCode::kGetFirstLoggingPage, HandleGetFirstLoggingPage},
    {RequestCode::kFlushPage, HandleFlushPage},
    {RequestCode::kReleaseWriter, HandleReleaseWriter},
    {RequestCode::kGetInfo, HandleGetInfo},
    {RequestCode::kEnumerateMetablocks, HandleEnumerateMetablocks},
    {RequestCode::kRefreshMetablocks, HandleRefreshMetablocks},
    {RequestCode::kGetPage, HandleGetPage},
    {RequestCode::kTraceNames, HandleTraceNames},

    // Events.
    {RequestCode::kFlushEvents, HandleFlushEvents},

    // Administration.
    {RequestCode::kArchiveStart, HandleArchiveStart},
    {RequestCode::kArchiveStep, HandleArchiveStep},
    {RequestCode::kArchiveStop, HandleArchiveStop},
    {RequestCode::kDeleteTraces, HandleDeleteTraces},
    {RequestCode::kRenameTraces, HandleRenameTraces},
    {RequestCode::kDeleteDatabase, HandleDeleteDatabase},
    {RequestCode::kCompactStep, HandleCompactStep},
    {RequestCode::kTraceStatistics, HandleTraceStatistics},
    {RequestCode::kDBStatistics, HandleDBStatistics},
    {RequestCode::kSetCurrentFolder, HandleSetCurrentFolder},
    {RequestCode::kSetCurrentFolderToLeaf, HandleSetCurrentFolderToLeaf},
};

void RunHandler(Request& request) {
  // This comes before the lookup, so a request that is both malformed and unknown is refused as
  // malformed.
  Require(request.body().ok(), kMalformed);
  for (const Route& route : kRoutes) {
    // The first match wins, so a second entry for the same code would never run.
    if (route.code == request.code()) return route.handler(request);
  }
  throw Refusal(kUnknownRequest);
}

}  // namespace

void Dispatch(Request& request) {
  try {
    RunHandler(request);
    // HandleFlushEvents has already sent its reply by now, and HandleReleaseDataBase has called
    // SendNothing, so this call must stay harmless after either. It is inside the try, so a
    // failure to send the reply is also answered with an error.
    request.SendReply();
  } catch (const Refusal& refusal) {
    request.SendError(refusal.result());
  } catch (const SQLite::Exception& error) {
    // A full disk gets a result of its own, while every other SQLite error is reported as
    // kStorageFailed.
    request.SendError(error.getErrorCode() == SQLITE_FULL ? kDiskFull : kStorageFailed);
  } catch (...) {
    request.SendError(jxhist::CurrentExceptionResult());
  }
}

}  // namespace keldrin
