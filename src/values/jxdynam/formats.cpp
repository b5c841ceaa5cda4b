#include "values/jxdynam/formats.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "jxhist/var_data.h"

namespace jxhist {
namespace {

struct Format {
  std::string_view name;
  std::initializer_list<const char*> required_fields;
};

const Format kKeldrinFormats[] = {
    {"Archive", {}},
    {"ArchiveAlarms", {}},
    {"ArchiveContinue", {}},
    {"ArchiveResponse", {}},
    {"ArchiveStop", {}},
    {"DBStatistics", {}},
    {"DeleteTracesByID", {}},
    {"DeleteTracesByURL", {}},
    {"ExportAlarms", {}},
    {"Keldrin4Export", {}},
    {"Keldrin4QuorinExport", {}},
    {"ProgressBar", {}},
    {"RenameTraces", {}},
    {"TraceNames", {}},
    {"TraceStatisticsRequest", {}},
    {"TraceStatisticsResponse", {}},
};

constinit std::atomic<int> registrations = 0;

const Format* FindRegistered(std::string_view name) {
  if (registrations == 0) return nullptr;
  const Format* const found = std::ranges::find(kKeldrinFormats, name, &Format::name);
  return found != std::end(kKeldrinFormats) ? found : nullptr;
}

bool IsText(const VarData& cell, std::string_view expected) {
  const char* text = nullptr;
  return cell.GetAnsiString(&text) && text == expected;
}

// A header is the table's name and then the names of its fields.
bool HasField(const VarData& header, std::string_view field) {
  for (std::uint32_t column = 1; column < header.GetCount(); ++column) {
    if (IsText(header.GetElement(column), field)) return true;
  }
  return false;
}

}  // namespace

void VDTRegisterKeldrinFormats() { ++registrations; }

void VDTUnregisterKeldrinFormats() { --registrations; }

bool VDTCheckFormat(const char* format, const VarData* value) {
  const Format* const wanted = FindRegistered(format);
  if (wanted == nullptr) return false;
  const VarData header = value->GetElement(0);
  return IsText(header.GetElement(0), wanted->name) &&
         std::ranges::all_of(wanted->required_fields,
                             [&](const char* field) { return HasField(header, field); });
}

}  // namespace jxhist
