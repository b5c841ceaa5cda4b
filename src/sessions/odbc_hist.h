#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "connection/database_link.h"
#include "connection/library_ref.h"
#include "jxhist/implements.h"
#include "jxhist/session.h"

namespace jxhist {

// The trace side of a session's database. Create it with CreateObject.
class OdbcHist final : public Implements<IZeltoDirectHistorical, IZeltoODBCHistorical> {
 public:
  // Opens the database. A `read_only` object does not create it, and opens no loggers.
  HRESULT Initialize(std::u16string_view server, std::u16string_view database, bool read_only);

  HRESULT TraceNames(TraceNameEntry** names, std::uint32_t* count) override;
  HRESULT FreeTraceNames(TraceNameEntry** names, std::uint32_t count) override;
  HRESULT OpenTrace(const char16_t* name, IZeltoTraceReceiver* receiver,
                    IZeltoTrace** trace) override;
  HRESULT OpenTraceLogger(const TraceInfo* info, std::uint32_t limit, bool blocking,
                          IZeltoTraceLoggerReceiver* receiver, IZeltoTraceLogger** logger) override;

 private:
  Reply RequestTraceNames();

  LibraryRef library_;
  std::unique_ptr<DatabaseLink> link_;
  bool read_only_ = true;
};

}  // namespace jxhist
