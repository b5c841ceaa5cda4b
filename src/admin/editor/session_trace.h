#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "admin/editor/editor.h"
#include "admin/editor/progress_reporter.h"
#include "jxhist/com_ptr.h"
#include "jxhist/session.h"
#include "jxhist/var_data.h"

namespace jxhist {

// The editor's database, through a direct session. A failure is an Exception that names `place`.
ComPtr<IZeltoDirectHistorical> OpenHistorical(const Editor& editor, const char* place);

// Trace times, of which 0 is an open end.
struct QueryRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// Reads one trace of a session's database for an operation that runs on the caller's thread.
//
// A trace keeps trying to open for as long as it lives. Here the wait for it ends with the server's
// refusal, with a cancel, which gives E_ABORT, or with a lost connection. As an operation can skip
// a trace but cannot do without the server, ZELTO_E_DISCONNECTED is thrown as an Exception.
class SessionTrace {
 public:
  struct Point {
    // False for a break, and for a grid point at which the trace has no value.
    bool HasValue() const {
      return value.tag() != VarTag::kEmpty && value.tag() != VarTag::kMarker;
    }

    VarData value;
    std::uint64_t time = 0;
    std::uint32_t quality = 0;
    std::uint16_t flag = 0;
  };

  // Returns at once, so that many traces can open side by side. `progress` is asked about a cancel.
  SessionTrace(IZeltoODBCHistorical& database, const std::u16string& name,
               const ProgressReporter& progress);
  SessionTrace(SessionTrace&&) noexcept;
  ~SessionTrace();

  // Whether the name is a well-formed one, for which a trace is being opened.
  bool accepted() const { return static_cast<bool>(trace_); }

  // Waits for the trace and begins a query. ZELTO_E_NO_MORE_DATA for an empty or missing trace.
  // E_OUTOFMEMORY is thrown, because it is no reason to leave the trace out.
  HRESULT Query(const QueryRange& range, const QueryOptions& options = {});

  // False at the end of the query, or if there is none. Every other failure is thrown, because
  // points would be missing.
  bool Next(Point& point);

  // Waits for the trace and estimates its points; 0 if it cannot.
  std::uint32_t CountPoints(const QueryRange& range);

 private:
  class Receiver;

  // Repeats `call`, which takes a time-out, while it times out.
  HRESULT WhenOpen(const std::function<HRESULT(std::uint32_t)>& call);

  const ProgressReporter& progress_;
  ComPtr<Receiver> receiver_;
  ComPtr<IZeltoTraceEx> trace_;
  ComPtr<IZeltoTraceQuery> query_;
};

}  // namespace jxhist
