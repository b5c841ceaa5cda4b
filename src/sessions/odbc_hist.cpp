/*
 * Opens a database, lists its traces and creates trace readers and loggers for it. Initialize has
 * to succeed first, because the calls that need the database use link_ unchecked. The list travels
 * from RequestTraceNames through ReadTraceList into a plain array, which the application holds
 * until it gives it back to FreeTraceNames.
 */
#include "sessions/odbc_hist.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sessions/trace_list.h"
#include "traces/logging/zelto_trace_logger.h"
#include "traces/reading/zelto_trace.h"
#include "values/byte_writer.h"
#include "values/create_object.h"

namespace jxhist {
namespace {

// Frees the array that an application is handed, and its names.
struct NamesDeleter {
  void operator()(TraceNameEntry* names) const {
    // An entry without a name holds null, which delete[] accepts.
    for (const TraceNameEntry& entry : std::span(names, count)) delete[] entry.name;
    delete[] names;
  }

  std::size_t count = 0;
};

using NamesArray = std::unique_ptr<TraceNameEntry, NamesDeleter>;

char16_t* NewName(const std::u16string& name) {
  if (name.empty()) return nullptr;
  // The extra element is zeroed with the rest and ends the string, as copy() writes no terminator.
  auto* copy = new char16_t[name.size() + 1]();
  name.copy(copy, name.size());
  return copy;
}

NamesArray NewNamesArray(const std::vector<ListedTrace>& traces) {
  // The zeroed array has its owner before any name is allocated. If NewName throws, the deleter
  // frees the names made so far and finds null in the rest.
  NamesArray names(new TraceNameEntry[traces.size()](), {traces.size()});
  TraceNameEntry* entry = names.get();
  for (const ListedTrace& trace : traces) *entry++ = {trace.id, NewName(trace.name)};
  return names;
}

}  // namespace

HRESULT OdbcHist::Initialize(std::u16string_view server, std::u16string_view database,
                             bool read_only) {
  if (server.empty() || database.empty()) return E_INVALIDARG;
  read_only_ = read_only;
  link_ = std::make_unique<DatabaseLink>(library_.sockets(), std::u16string(server),
                                         std::u16string(database));
  if (const HRESULT result = link_->Connect(/*receiver=*/nullptr); Failed(result)) return result;
  return link_->OpenDataBase(read_only_);
}

HRESULT OdbcHist::TraceNames(TraceNameEntry** names, std::uint32_t* count) {
  if (names == nullptr || count == nullptr) return E_INVALIDARG;
  return NoThrow([&] {
    Reply reply = RequestTraceNames();
    const std::vector<ListedTrace> traces = ReadTraceList(reply.body());
    // The outputs are set only after this check, so a failed call leaves them as they were.
    if (const HRESULT result = reply.Finish(); Failed(result)) return result;
    *names = NewNamesArray(traces).release();
    *count = static_cast<std::uint32_t>(traces.size());
    return S_OK;
  });
}

HRESULT OdbcHist::FreeTraceNames(TraceNameEntry** names, std::uint32_t count) {
  if (names == nullptr) return E_INVALIDARG;
  // The count must be the one that TraceNames gave, since the deleter walks that many entries. The
  // caller's pointer becomes null, so a second call with it frees nothing.
  const NamesArray given_back(std::exchange(*names, nullptr), {count});
  return S_OK;
}

HRESULT OdbcHist::OpenTrace(const char16_t* name, IZeltoTraceReceiver* receiver,
                            IZeltoTrace** trace) {
  return CreateObject<ZeltoTrace>(trace, name, receiver, link_->server(), link_->database(),
                                  read_only_);
}

HRESULT OdbcHist::OpenTraceLogger(const TraceInfo* info, std::uint32_t limit, bool blocking,
                                  IZeltoTraceLoggerReceiver* receiver, IZeltoTraceLogger** logger) {
  // A refusal still clears the output, so the caller is not left with a stale pointer.
  if (read_only_) {
    if (logger != nullptr) *logger = nullptr;
    return ZELTO_E_READ_ONLY;
  }
  return NoThrow([&] {
    return CreateTraceLogger(info, {limit, blocking}, receiver, link_->server(), link_->database(),
                             logger);
  });
}

// Request: u32 database handle.
Reply OdbcHist::RequestTraceNames() {
  // The handle is gone if the connection has been lost since the last call.
  if (const HRESULT result = link_->OpenDataBase(read_only_); Failed(result)) return Reply(result);
  // Read only after OpenDataBase, which may have renewed it. The copy keeps the value and its
  // connection together for the request.
  const DataBaseHandle database = link_->handle();
  MessageBuffer request = NewRequest(RequestCode::kTraceNames);
  ByteWriter(request).Write(database.value);
  return link_->Request(request, database.connection);
}

}  // namespace jxhist
