/*
 * Creates trace loggers through CreateTraceLogger. The shorter function forwards to the Ex one
 * with null server and database, so both share one path.
 */
#include "jxhist/trace_logger.h"
#include "traces/logging/zelto_trace_logger.h"
#include "values/boundary.h"
#include "values/text.h"

namespace jxhist {

HRESULT NewZeltoTraceLogger(std::uint32_t reserved, const TraceInfo* info, std::uint32_t limit,
                            bool blocking, IZeltoTraceLoggerReceiver* receiver,
                            IZeltoTraceLogger** logger) {
  return NewZeltoTraceLoggerEx(reserved, info, limit, blocking, receiver, logger, nullptr, nullptr);
}

HRESULT NewZeltoTraceLoggerEx(std::uint32_t /*reserved*/, const TraceInfo* info,
                              std::uint32_t limit, bool blocking,
                              IZeltoTraceLoggerReceiver* receiver, IZeltoTraceLogger** logger,
                              const char16_t* server, const char16_t* database) {
  // The View calls run inside the lambda as well, so what they might throw is handled together
  // with failures of the creation itself.
  return NoThrow([&] {
    return CreateTraceLogger(info, {limit, blocking}, receiver, View(server), View(database),
                             logger);
  });
}

}  // namespace jxhist
