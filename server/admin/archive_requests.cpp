#include "server/admin/archive_requests.h"

#include <cstdint>
#include <map>
#include <utility>

#include "server/admin/archive_run.h"
#include "server/admin/tables.h"

namespace keldrin {
namespace {

using jxhist::NamedTable;

// The state of a connection: its runs, by their handles. They end when it does.
using ArchiveRuns = std::map<std::int64_t, ArchiveRun>;

std::int64_t ReadRunHandle(Request& request, const char* format) {
  return ReadTable(request, format).GetNamedValue(0, "ArchiveHandle").ToI64();
}

}  // namespace

// Request: u32 database handle | "Archive". Reply: "ArchiveResponse".
void HandleArchiveStart(Request& request) {
  auto database = request.ReadDatabase();
  const NamedTable wanted = ReadTable(request, "Archive");

  ArchiveRun run(request.catalog(), std::move(database), ListedTraces(wanted),
                 TextAt(wanted, 0, "DestinationPath"));
  const Handle handle = request.catalog().NewHandle();
  NamedTable response = NewTable("ArchiveResponse");
  response.SetNamedValue(0, "ArchiveHandle", Number(handle));
  response.SetNamedValue(0, "Total", Number(run.total()));
  WriteTable(request, response);
  request.connection().state<ArchiveRuns>().emplace(handle, std::move(run));
}

// Request: u32 database handle | "ArchiveContinue". Reply: "ProgressBar".
void HandleArchiveStep(Request& request) {
  const auto database = request.ReadDatabase();
  auto& runs = request.connection().state<ArchiveRuns>();
  const auto found = runs.find(ReadRunHandle(request, "ArchiveContinue"));
  Require(found != runs.end() && &found->second.source() == database.get(), kBadHandle);

  // The run is put back only if the step succeeds.
  auto node = runs.extract(found);
  node.mapped().Step();
  const ArchiveRun& run = runs.insert(std::move(node)).position->second;

  NamedTable progress = NewTable("ProgressBar");
  progress.SetNamedValue(0, "Complete", Number(run.complete()));
  progress.SetNamedValue(0, "Total", Number(run.total()));
  progress.SetNamedValue(0, "Description", jxhist::VarData(u"Archiving..."));
  WriteTable(request, progress);
}

// Request: u32 database handle | "ArchiveStop". Reply: empty, also for a run that has ended.
void HandleArchiveStop(Request& request) {
  request.body().Skip(sizeof(Handle));
  request.connection().state<ArchiveRuns>().erase(ReadRunHandle(request, "ArchiveStop"));
}

}  // namespace keldrin
