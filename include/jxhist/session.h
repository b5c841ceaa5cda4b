#pragma once

#include <cstdint>

#include "jxhist/api.h"
#include "jxhist/event_logger.h"
#include "jxhist/events.h"
#include "jxhist/trace.h"
#include "jxhist/trace_info.h"
#include "jxhist/trace_logger.h"
#include "jxhist/unknown.h"

// The way in for a client that knows its server and database, so that no name is registered. The
// ODBC session is for reading, and the direct session also logs.
//
// Any thread may call these interfaces. An Open call stores a reference that the caller owns, or
// null if it fails, and what it opens may outlive the object that opened it.

namespace jxhist {

/// One trace in the answer of IZeltoODBCHistorical::TraceNames.
struct TraceNameEntry {
  /// The server's number for the trace.
  std::uint32_t id;
  /// The complete name, or null for an empty one. FreeTraceNames frees it.
  char16_t* name;
};

/// The traces of one database, which stays open for as long as this object lives.
class IZeltoODBCHistorical : public IUnknown {
 public:
  static constexpr IID kIid{
      0xD6B71381, 0x9204, 0x11D2, {0xB8, 0xF4, 0x00, 0xA0, 0x24, 0x6D, 0xF4, 0x48}};

  /// Asks the server for all the traces, and stores an array of `*count` entries that the caller
  /// gives back to FreeTraceNames. A failure, such as ZELTO_E_DISCONNECTED, stores nothing.
  virtual HRESULT TraceNames(TraceNameEntry** names, std::uint32_t* count) = 0;

  /// Frees the array and its names, and stores null in `*names`.
  virtual HRESULT FreeTraceNames(TraceNameEntry** names, std::uint32_t count) = 0;

  /// As NewZeltoTraceEx, for this database. `receiver` may be null.
  virtual HRESULT OpenTrace(const char16_t* name, IZeltoTraceReceiver* receiver,
                            IZeltoTrace** trace) = 0;

 protected:
  ~IZeltoODBCHistorical() = default;
};

/// The same traces, for reading and logging.
class IZeltoDirectHistorical : public IZeltoODBCHistorical {
 public:
  static constexpr IID kIid{
      0xF1F88B43, 0x675C, 0x4F5D, {0xBE, 0x6D, 0x05, 0xD4, 0x1E, 0x39, 0xD1, 0x66}};

  /// As NewZeltoTraceLoggerEx, for this database. ZELTO_E_READ_ONLY if an ODBC session opened it.
  virtual HRESULT OpenTraceLogger(const TraceInfo* info, std::uint32_t limit, bool blocking,
                                  IZeltoTraceLoggerReceiver* receiver,
                                  IZeltoTraceLogger** logger) = 0;

 protected:
  ~IZeltoDirectHistorical() = default;
};

/// The events and alarms of one database. Only the objects that it opens connect to the server.
class IZeltoODBCEvents : public IUnknown {
 public:
  static constexpr IID kIid{
      0x663DA001, 0xECFB, 0x11D2, {0x8B, 0x24, 0x00, 0x60, 0x08, 0xC9, 0xD8, 0xB9}};

  /// As NewZeltoEventsEx, for this database.
  virtual HRESULT OpenEvents(const char16_t* name, IZeltoEventsReceiver* receiver,
                             IZeltoEvents** events) = 0;

 protected:
  ~IZeltoODBCEvents() = default;
};

/// The same events and alarms, for reading and logging.
class IZeltoDirectEvents : public IZeltoODBCEvents {
 public:
  static constexpr IID kIid{
      0xDC48930E, 0xB851, 0x416B, {0xA8, 0xE0, 0x32, 0x4C, 0xF8, 0x0B, 0x49, 0x62}};

  /// As NewZeltoEventLogger, for this database.
  virtual HRESULT OpenEventLogger(const char16_t* name, IZeltoEventLoggerCallback* callback,
                                  IZeltoEventLogger** logger) = 0;

 protected:
  ~IZeltoDirectEvents() = default;
};

/// What the two sessions do, each with its own interfaces to the two sides of a database.
template <typename Historical, typename Events>
class IZeltoSession : public IUnknown {
 public:
  /// These two only keep their slot, and return E_NOTIMPL.
  virtual HRESULT NotImplemented3(const void* first, const void* second) = 0;
  virtual HRESULT NotImplemented4() = 0;

  /// Opens the database, and waits for the server's answer. Only the direct session creates one
  /// that is missing. E_INVALIDARG for a null or empty name, E_UNEXPECTED before ZeltoTraceStartup,
  /// ZELTO_E_DISCONNECTED if the server cannot be reached.
  virtual HRESULT OpenHistorical(const char16_t* server, const char16_t* database,
                                 Historical** historical) = 0;

  /// Returns at once. E_INVALIDARG for a null name.
  virtual HRESULT OpenEvents(const char16_t* server, const char16_t* database, Events** events) = 0;

 protected:
  ~IZeltoSession() = default;
};

/// The session for reading. It comes from NewZeltoODBCHistoricalSession.
class IZeltoODBCHistoricalSession : public IZeltoSession<IZeltoODBCHistorical, IZeltoODBCEvents> {
 public:
  static constexpr IID kIid{
      0xD6B71380, 0x9204, 0x11D2, {0xB8, 0xF4, 0x00, 0xA0, 0x24, 0x6D, 0xF4, 0x48}};

 protected:
  ~IZeltoODBCHistoricalSession() = default;
};

/// The session for reading and logging. It comes from NewZeltoDirectSession.
class IZeltoDirectSession : public IZeltoSession<IZeltoDirectHistorical, IZeltoDirectEvents> {
 public:
  static constexpr IID kIid{
      0xD1786474, 0x6860, 0x4A50, {0xBD, 0x94, 0x95, 0x69, 0xB6, 0xF4, 0x40, 0x9A}};

 protected:
  ~IZeltoDirectSession() = default;
};

extern "C" {

/// Each stores a reference to a new session in `*session`, or null if there is no memory for one.
/// The result is no result code: it is always true, so test the pointer.
JXHIST_API bool NewZeltoODBCHistoricalSession(IZeltoODBCHistoricalSession** session);
JXHIST_API bool NewZeltoDirectSession(IZeltoDirectSession** session);

}  // extern "C"

}  // namespace jxhist
