#pragma once

#include <cstdint>

namespace jxhist {

/// What a receiver's OnNotify is told about its object's connection. The result that comes with the
/// event is S_OK for progress and a failure for a step that failed. The library repeats a failed
/// step until it works or the object is released.
enum class ConnectEvent : std::uint32_t {
  /// An event logger or events object has asked for its connection.
  kEventsRequested = 0,
  /// The library is connecting to the named process, to learn which database holds its data.
  kOpeningRegistration = 3,
  kRegistrationOpened = 4,
  kAwaitingRegistration = 6,
  kRegistered = 7,
  /// A trace or trace logger has asked for its connection. With ZELTO_E_ATTACH_FAILED the object
  /// was turned away for now; with ZELTO_E_CONNECT_FAILED there is no socket to its server.
  kTraceRequested = 0x1E,
  /// The connection is back and the object works again.
  kReconnected = 31,
  /// The connection was lost, or the server could not be reached.
  kDisconnected = 32,
  kOpeningDataBase = 0x21,
  /// The database is open. An event logger or events object is connected from here on.
  kDataBaseOpen = 0x22,
  kOpeningTrace = 0x23,
  /// The trace is open, and a trace or trace logger is connected. A reader of a trace that does not
  /// exist yet hears it a second time, with ZELTO_S_NEW_TRACE.
  kTraceOpen = 0x24,
};

}  // namespace jxhist
