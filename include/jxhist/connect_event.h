#pragma once

#include <cstdint>

namespace jxhist {

/// What a receiver's OnNotify is told about its object's connection. The result that comes with the
/// event is a failure for a step that failed, which the library repeats until it works or the
/// object is released. OnNotify's `extra` is always 0.
///
/// An object that joins a connection which others have made does not hear the steps that are past.
/// Two threads may report to one receiver at once, and the first report comes before the factory
/// has stored the object.
enum class ConnectEvent : std::uint32_t {
  /// An event logger or events object has asked for its connection.
  kEventsRequested = 0,
  /// The library is connecting to the named process, to learn which database holds its data. With
  /// ZELTO_E_CONNECT_FAILED the name gives no computer, or none that is an address.
  kOpeningRegistration = 3,
  /// The socket for that question exists. It need not be connected yet.
  kRegistrationOpened = 4,
  /// The answer is awaited, for as long as the process cannot be reached. With E_FAIL the name was
  /// refused, or the question could not be sent.
  kAwaitingRegistration = 6,
  /// The server and the database are known.
  kRegistered = 7,
  /// A trace or trace logger has asked for its connection. Any object may also hear it with
  /// ZELTO_E_ATTACH_FAILED, if it was turned away for now, or with ZELTO_E_CONNECT_FAILED, if there
  /// is no socket to its server.
  kTraceRequested = 0x1E,
  /// The connection is back and the object works again.
  kReconnected = 31,
  /// The connection was lost, or the database's server could not be reached. The result is S_OK.
  kDisconnected = 32,
  /// The database is being opened or, with a failure, could not be.
  kOpeningDataBase = 0x21,
  /// The database is open. An event logger or events object is connected from here on.
  kDataBaseOpen = 0x22,
  /// The trace is being opened or, with a failure, could not be. E_ACCESSDENIED tells a logger that
  /// another program is writing the trace.
  kOpeningTrace = 0x23,
  /// The trace is open, and a trace or trace logger is connected. A reader of a trace that does not
  /// exist yet hears it a second time, with ZELTO_S_NEW_TRACE.
  kTraceOpen = 0x24,
};

}  // namespace jxhist
