/*
 * Asks the server three questions about a database and hands each answer back as a table. Each
 * function returns early on a version check that is not S_OK, then checks its arguments, and only
 * then sends its request. Two of the replies hold a finished table, whose type is checked after
 * reading; the third holds a list of traces, from which the table is built here.
 */
#include "admin/editor/statistics.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "admin/editor/tables.h"
#include "sessions/trace_list.h"

namespace jxhist {
namespace {

HRESULT ReadStatistics(Reply reply, const char* format, NamedTable& table) {
  const HRESULT result = ReadTable(std::move(reply), table);
  // A failed read keeps its own code. E_UNEXPECTED means that a table did arrive, but of another
  // type.
  return Failed(result) || HasFormat(&table, format) ? result : E_UNEXPECTED;
}

NamedTable NamesTable(const std::vector<ListedTrace>& traces) {
  NamedTable table("TraceNames");
  const auto field = static_cast<std::uint32_t>(table.AddColumn("Traces"));
  for (const ListedTrace& trace : traces) {
    table.SetValue(table.RowCount(), field, VarData(trace.name.c_str()));
  }
  return table;
}

}  // namespace

HRESULT TraceStatistics(Editor& editor, const NamedTable* request, NamedTable* response) {
  const HRESULT checked = editor.CheckServerVersion(u"Get trace property is not supported for %s.");
  if (checked != S_OK) return checked;
  // HasFormat is false for a null table, so this also guards the dereference of `request` below.
  if (response == nullptr || !HasFormat(request, "TraceStatisticsRequest")) return E_INVALIDARG;
  return ReadStatistics(editor.transport().SendRequest(RequestCode::kTraceStatistics, *request),
                        "TraceStatisticsResponse", *response);
}

HRESULT DBStatistics(Editor& editor, NamedTable* statistics) {
  const HRESULT checked =
      editor.CheckServerVersion(u"Get database property is not supported for %s.");
  if (checked != S_OK) return checked;
  if (statistics == nullptr) return E_INVALIDARG;
  return ReadStatistics(editor.transport().SendRequest(RequestCode::kDBStatistics), "DBStatistics",
                        *statistics);
}

HRESULT TraceNames(Editor& editor, NamedTable* names) {
  const HRESULT checked =
      editor.CheckServerVersion(u"Get trace names property is not supported for %s.");
  if (checked != S_OK) return checked;
  if (names == nullptr) return E_INVALIDARG;

  Reply reply = editor.transport().SendRequest(RequestCode::kTraceNames);
  const std::vector<ListedTrace> traces = ReadTraceList(reply.body());
  const HRESULT result = reply.Finish();
  // The list is read before Finish gives the result, so the caller's table is replaced only once
  // the whole reply has succeeded.
  if (Succeeded(result)) *names = NamesTable(traces);
  return result;
}

}  // namespace jxhist
