#pragma once

#include <cstdint>

#include "jxhist/api.h"
#include "jxhist/connect_event.h"
#include "jxhist/trace_info.h"
#include "jxhist/unknown.h"
#include "jxhist/var_data.h"

// Writing traces. Every time is a count of 100 ns since 1601-01-01 00:00 UTC.

namespace jxhist {

/// The application's side of a trace logger, which holds a reference to it. It may log values and
/// create or release objects from any of these calls.
class IZeltoTraceLoggerReceiver : public IUnknown {
 public:
  static constexpr IID kIid{
      0x2B6D0F31, 0x58C4, 0x4E0A, {0x9D, 0x73, 0x61, 0xF2, 0x0C, 0xA8, 0x45, 0xBE}};

  /// Stores the time up to which the last value is known to hold. The logger then tells readers
  /// that the value still stands, and on a trace that is not stepped repeats it before the next
  /// number. Return a failure to have nothing stored but what is logged.
  ///
  /// Called from within LogValue and the last Release, and on the library's logging thread, where a
  /// slow answer holds up every logger.
  virtual HRESULT GetCurrentTime(std::uint64_t* time) = 0;

  /// Reports the connection's progress, on one of the library's threads or from within the factory.
  virtual void OnNotify(ConnectEvent event, HRESULT result, std::uint32_t extra) = 0;

  /// Passes on a value from the logger's channel. The library itself sends none.
  virtual void OnValue(std::uint32_t value) = 0;

 protected:
  ~IZeltoTraceLoggerReceiver() = default;
};

/// The one writer of a trace. Any thread may call it.
///
/// A value that LogValue accepted reaches the server exactly once, also across lost connections.
/// The last Release sends what is left and returns when the server has it. Only a logger that is
/// released before ConnectEvent::kTraceOpen, or while the server is unreachable or refuses its
/// data, loses what it had not sent. So does one whose trace another writer extended while the
/// connection was down; a break then marks the gap.
class IZeltoTraceLogger : public IUnknown {
 public:
  static constexpr IID kIid{
      0x090FF7BA, 0xFFA4, 0x11D0, {0xAA, 0x93, 0x00, 0xA0, 0x24, 0x9E, 0xA9, 0x9A}};

  /// Logs a copy of a boolean, a number, a text or bytes. The empty text is stored like any other,
  /// and reads back as the empty text; bytes of length 0 store nothing. The marker
  /// (VarData::SetType8) ends a stretch of data: the next value follows a break. On a stepped trace
  /// the marker first stores the last value again, at the marker's time or, if that is earlier, at
  /// the value's own. `time` is rounded down to the trace's resolution, and may go back.
  /// `second_time`, unless 0, is the time until which the previous value held, in place of the
  /// receiver's current time. `quality` is the application's own, and is stored with the value.
  ///
  /// A failure means that nothing of the value was taken: E_INVALIDARG for another kind of value or
  /// one that is too long, ZELTO_E_ZERO_TIME, ZELTO_E_QUEUE_FULL while too much waits to be sent,
  /// or the failure that keeps the logger from sending, such as ZELTO_E_DISCONNECTED. With the
  /// setting UseTwoBuffers at 0 it is E_FAIL until the trace is open.
  virtual HRESULT LogValue(const VarData* value, std::uint64_t time, std::uint64_t second_time,
                           std::uint32_t quality) = 0;

  /// Changes the trace's attributes from the next value on, and waits for the server. A call before
  /// the logger's first flush returns at once, and also applies to the values that are queued. The
  /// mask replaces the earlier one. It needs kHeaderAttr and kTimeType, and with kQuantum a finite
  /// quantum (else E_INVALIDARG), and must not have kName (else E_FAIL).
  virtual HRESULT SetInfo(const TraceInfo* info) = 0;

 protected:
  ~IZeltoTraceLogger() = default;
};

extern "C" {

/// Creates the logger of the trace that `info` names, and stores a reference to it in `*logger`. It
/// connects in the background, and meanwhile queues values until more than MaxQueueSize wait. A
/// malformed name is not refused here: it shows in OnNotify, and the trace never opens. A name
/// longer than a wide text may be (see the guide's Lengths) is E_INVALIDARG.
///
/// `limit` bounds the encoded bytes that wait to be sent; 0 is no bound. They go without waiting
/// for the next LogPeriod once they reach half the limit, or 64 KiB without one. Past the limit,
/// LogValue returns ZELTO_E_QUEUE_FULL, unless `blocking` is set and the trace is open: then it
/// sends what waits itself. It never waits for a connection. `reserved` is ignored.
///
/// E_INVALIDARG for a null pointer or unusable attributes, E_UNEXPECTED before ZeltoTraceStartup.
JXHIST_API HRESULT NewZeltoTraceLogger(std::uint32_t reserved, const TraceInfo* info,
                                       std::uint32_t limit, bool blocking,
                                       IZeltoTraceLoggerReceiver* receiver,
                                       IZeltoTraceLogger** logger);

/// The same for a given server and database, instead of those that the trace's process names.
/// Give both or neither.
JXHIST_API HRESULT NewZeltoTraceLoggerEx(std::uint32_t reserved, const TraceInfo* info,
                                         std::uint32_t limit, bool blocking,
                                         IZeltoTraceLoggerReceiver* receiver,
                                         IZeltoTraceLogger** logger, const char16_t* server,
                                         const char16_t* database);

}  // extern "C"

}  // namespace jxhist
