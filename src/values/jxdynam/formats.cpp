#include "values/jxdynam/formats.h"

#include <algorithm>
#include <atomic>
#include <string_view>

#include "jxhist/var_data.h"

namespace jxhist {
namespace {

constexpr std::string_view kKeldrinFormats[] = {
    "Archive",      "ArchiveAlarms",  "ArchiveContinue",        "ArchiveResponse",
    "ArchiveStop",  "DBStatistics",   "DeleteTracesByID",       "DeleteTracesByURL",
    "ExportAlarms", "Keldrin4Export", "Keldrin4QuorinExport",   "ProgressBar",
    "RenameTraces", "TraceNames",     "TraceStatisticsRequest", "TraceStatisticsResponse",
};

constinit std::atomic<int> registrations = 0;

bool IsRegistered(std::string_view format) {
  return registrations > 0 && std::ranges::count(kKeldrinFormats, format) > 0;
}

}  // namespace

void VDTRegisterKeldrinFormats() { ++registrations; }

void VDTUnregisterKeldrinFormats() { --registrations; }

bool VDTCheckFormat(const char* format, const VarData* value) {
  const VarData name_cell = value->GetElement(0, 0);
  const char* name = nullptr;
  return IsRegistered(format) && name_cell.GetAnsiString(&name) && std::string_view(name) == format;
}

}  // namespace jxhist
