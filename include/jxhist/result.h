#pragma once

#include <cstdint>

namespace jxhist {

/// The result of a call: negative for a failure, zero or positive for a success. The library's own
/// codes have the facility 0xABC.
using HRESULT = std::int32_t;

/// Use these to test a result, since S_OK is not the only success.
constexpr bool Succeeded(HRESULT result) { return result >= 0; }
constexpr bool Failed(HRESULT result) { return result < 0; }

/// The result code with the given 32 bits.
constexpr HRESULT MakeResult(std::uint32_t bits) { return static_cast<HRESULT>(bits); }

// The standard codes.

/// The call worked.
inline constexpr HRESULT S_OK = 0;
/// The call worked, and its answer is "no".
inline constexpr HRESULT S_FALSE = 1;
/// The object does not offer this method.
inline constexpr HRESULT E_NOTIMPL = MakeResult(0x80004001);
/// The object has no such interface.
inline constexpr HRESULT E_NOINTERFACE = MakeResult(0x80004002);
/// A pointer that the call needs is null.
inline constexpr HRESULT E_POINTER = MakeResult(0x80004003);
/// The operation was cancelled.
inline constexpr HRESULT E_ABORT = MakeResult(0x80004004);
/// A failure that has no code of its own.
inline constexpr HRESULT E_FAIL = MakeResult(0x80004005);
/// The call came at the wrong time, such as before ZeltoTraceStartup.
inline constexpr HRESULT E_UNEXPECTED = MakeResult(0x8000FFFF);
/// Permission was denied.
inline constexpr HRESULT E_ACCESSDENIED = MakeResult(0x80070005);
/// There is not enough memory.
inline constexpr HRESULT E_OUTOFMEMORY = MakeResult(0x8007000E);
/// An argument is missing or not valid.
inline constexpr HRESULT E_INVALIDARG = MakeResult(0x80070057);
/// The value is of a type that the call cannot read.
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeResult(0x80020005);
/// The value does not fit the type that was asked for.
inline constexpr HRESULT DISP_E_OVERFLOW = MakeResult(0x8002000A);

// Connections and requests.

/// The trace did not open within the time-out, or a callback would have waited for its own thread.
inline constexpr HRESULT ZELTO_E_TIMEOUT = MakeResult(0x8ABC0009);
/// The connection is down. The call may be repeated once it is back.
inline constexpr HRESULT ZELTO_E_DISCONNECTED = MakeResult(0x8ABC0010);
/// No socket to the server could be created. The library tries again.
inline constexpr HRESULT ZELTO_E_CONNECT_FAILED = MakeResult(0x8ABC0012);
/// The object was turned away for now, as a second logger of a trace is. The library tries again.
inline constexpr HRESULT ZELTO_E_ATTACH_FAILED = MakeResult(0x8ABC0018);
/// The server's reply was malformed.
inline constexpr HRESULT ZELTO_E_BAD_REPLY = MakeResult(0x8ABC0019);
/// The server's reply lacked a field that the library needs.
inline constexpr HRESULT ZELTO_E_INCOMPLETE_REPLY = MakeResult(0x8ABC001C);
/// Too much waits to be sent. The item was not accepted.
inline constexpr HRESULT ZELTO_E_QUEUE_FULL = MakeResult(0x8ABC001F);
/// The database was opened for reading only.
inline constexpr HRESULT ZELTO_E_READ_ONLY = MakeResult(0x8ABC0020);
/// The server is too old for the operation.
inline constexpr HRESULT ZELTO_E_NOT_SUPPORTED = MakeResult(0x8ABC0165);

// Traces.

/// The trace that a reader opened does not exist yet, and reads as empty.
inline constexpr HRESULT ZELTO_S_NEW_TRACE = MakeResult(0x0ABC0015);
/// The time stamp is zero once it is rounded down to the trace's resolution.
inline constexpr HRESULT ZELTO_E_ZERO_TIME = MakeResult(0x8ABC0015);
/// An event search found nothing, or a read lost the pages that it had yet to take: its trace was
/// deleted or renamed, or its database deleted, while it read.
inline constexpr HRESULT ZELTO_E_READ_FAILED = MakeResult(0x8ABC0017);
/// The range holds no further point.
inline constexpr HRESULT ZELTO_E_NO_MORE_DATA = MakeResult(0x8ABC001B);
/// A statistics query has no time at which its next interval could start.
inline constexpr HRESULT ZELTO_E_NO_CURRENT_TIME = MakeResult(0x8ABC0140);

// What is wrong with a trace name of the form \\computer\process\trace.

/// Nothing follows the two backslashes.
inline constexpr HRESULT ZELTO_E_NAME_NO_COMPUTER = MakeResult(0x8ABC0022);
/// The computer starts with a character that is not allowed.
inline constexpr HRESULT ZELTO_E_NAME_BAD_COMPUTER = MakeResult(0x8ABC0023);
/// No backslash follows the computer.
inline constexpr HRESULT ZELTO_E_NAME_NO_PROCESS_SEPARATOR = MakeResult(0x8ABC0024);
/// The name ends after the computer.
inline constexpr HRESULT ZELTO_E_NAME_COMPUTER_ONLY = MakeResult(0x8ABC0025);
/// The process is not an ASCII letter followed by letters, digits and underscores.
inline constexpr HRESULT ZELTO_E_NAME_BAD_PROCESS = MakeResult(0x8ABC0026);
/// The name ends after the process.
inline constexpr HRESULT ZELTO_E_NAME_PROCESS_ONLY = MakeResult(0x8ABC0027);
/// Something other than a separator follows a segment.
inline constexpr HRESULT ZELTO_E_NAME_TRAILING_TEXT = MakeResult(0x8ABC0028);
/// A segment has no characters, as after a final backslash.
inline constexpr HRESULT ZELTO_E_NAME_EMPTY_SEGMENT = MakeResult(0x8ABC0030);
/// The name does not start with two backslashes.
inline constexpr HRESULT ZELTO_E_NAME_NO_ROOT = MakeResult(0x8ABC0100);
/// The name starts with three backslashes.
inline constexpr HRESULT ZELTO_E_NAME_EXTRA_BACKSLASH = MakeResult(0x8ABC0101);
/// A backslash or dot follows another.
inline constexpr HRESULT ZELTO_E_NAME_DOUBLE_SEPARATOR = MakeResult(0x8ABC0102);
/// The name does not start as its form demands.
inline constexpr HRESULT ZELTO_E_NAME_BAD_PREFIX = MakeResult(0x8ABC0103);
/// A quoted segment is not closed.
inline constexpr HRESULT ZELTO_E_NAME_UNTERMINATED_QUOTE = MakeResult(0x8ABC0104);

// Flex data.

/// The value lacks an attribute that it must have.
inline constexpr HRESULT ZELTO_E_NO_ATTRIBUTE = MakeResult(0x8ABC0005);

// The codes of the support library's exceptions.

/// A time has no calendar form.
inline constexpr HRESULT RPX_E_OUT_OF_RANGE = MakeResult(0x8ABC7007);
/// A time was to be shown with too many digits of its fraction.
inline constexpr HRESULT RPX_E_INVALID_ARGUMENT = MakeResult(0x8ABC700F);
/// Bytes are not the binary form of a value.
inline constexpr HRESULT RPX_E_DESERIALIZATION = MakeResult(0x8ABC7014);
/// The binary form of a value does not fit the room for it.
inline constexpr HRESULT RPX_E_BUFFER_OVERFLOW = MakeResult(0x8ABC7017);
/// ICU, which converts between narrow and wide text, is not installed.
inline constexpr HRESULT RPX_E_LIBRARY_NOT_LOADED = MakeResult(0x8ABC7021);
/// ICU has no converter for the encoding.
inline constexpr HRESULT RPX_E_INVALID_LOCALE = MakeResult(0x8ABC7024);

}  // namespace jxhist
