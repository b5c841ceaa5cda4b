/*
 * Keeps a constant table of formats, each a name with its field names in order, and answers
 * lookups only while a registration is in force. Registering and unregistering just move one
 * atomic counter, the only state that changes. VDTCheckFormat and VDTFormatFields both go through
 * FindRegistered, which knows no name while the counter is at zero. Lookups therefore belong
 * between a register call and its matching unregister.
 */
#include "values/jxdynam/formats.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string_view>

#include "jxhist/var_data.h"

namespace jxhist {
namespace {

// An initializer_list does not own its elements. Copies of `fields` stay valid because the table
// and its arrays exist for the whole run.
struct Format {
  std::string_view name;
  std::initializer_list<const char*> fields;
};

// docs/tables.md says what the fields mean.
constexpr Format kKeldrinFormats[] = {
    {"Archive", {"DestinationPath", "Traces"}},
    {"ArchiveAlarms",
     {"StartTime", "EndTime", "Destructive", "DestinationMachine", "DestinationPath", "Flags",
      "MinPri", "MaxPri", "User", "AckUser", "AckComment", "Process", "Tagname", "Area",
      "Description"}},
    {"ArchiveContinue", {"ArchiveHandle"}},
    {"ArchiveResponse", {"ArchiveHandle", "Total"}},
    {"ArchiveStop", {"ArchiveHandle"}},
    {"DBStatistics", {"FreePages", "TotalPages", "PageSize", "NumTraces"}},
    {"DeleteTracesByID", {}},
    {"DeleteTracesByURL", {"Traces"}},
    {"ExportAlarms",
     {"StartTime", "EndTime", "Filename", "Flags", "MinPri", "MaxPri", "User", "AckUser",
      "AckComment", "Process", "Tagname", "Area", "Description"}},
    {"Keldrin4Export",
     {"NumTraces", "Traces", "Destination", "InterpType", "TimeInterval", "Delimiter", "T0Seconds",
      "T0Fraction", "T1Seconds", "T1Fraction", "KeldrinHeaderFormat", "KeldrinRowFormat",
      "KeldrinFooterFormat"}},
    {"Keldrin4QuorinExport",
     {"NumTraces", "Traces", "Destination", "T0Seconds", "T0Fraction", "T1Seconds", "T1Fraction"}},
    {"ProgressBar", {"Complete", "Total", "Description"}},
    {"RenameTraces", {"OldName", "NewName"}},
    {"TraceNames", {"Traces"}},
    {"TraceStatisticsRequest", {"Traces"}},
    {"TraceStatisticsResponse", {"Traces", "First Time", "Last Time", "Pages"}},
};

// Initialized at compile time, so a registration made by a static constructor in another source
// file is not lost.
constinit std::atomic<int> registrations = 0;

// Names match exactly, case included. After two registrations and one unregistration the count is
// 1, and the names are still found.
const Format* FindRegistered(std::string_view name) {
  const Format* format = std::ranges::find(kKeldrinFormats, name, &Format::name);
  return registrations > 0 && format != std::end(kKeldrinFormats) ? format : nullptr;
}

}  // namespace

void VDTRegisterKeldrinFormats() { ++registrations; }

void VDTUnregisterKeldrinFormats() { --registrations; }

bool VDTCheckFormat(const char* format, const VarData* value) {
  const VarData name_cell = value->GetElement(0, 0);
  const char* name = nullptr;
  // The order matters: `name` stays null until GetAnsiString succeeds, and a string_view must not
  // be made from null.
  return FindRegistered(format) != nullptr && name_cell.GetAnsiString(&name) &&
         std::string_view(name) == format;
}

// An empty list does not prove that a format is unknown: DeleteTracesByID is in the table without
// fields.
std::initializer_list<const char*> VDTFormatFields(const char* format) {
  const Format* registered = FindRegistered(format);
  return registered != nullptr ? registered->fields : std::initializer_list<const char*>();
}

}  // namespace jxhist
