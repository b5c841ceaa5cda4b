#pragma once

#include <cstdint>

#include "jxhist/api.h"
#include "jxhist/connect_event.h"
#include "jxhist/trace_info.h"
#include "jxhist/trace_query.h"
#include "jxhist/unknown.h"

// Reading traces. Every time is a count of 100 ns since 1601-01-01 00:00 UTC, and an end time of 0
// means the latest data.

namespace jxhist {

/// A time-out that never runs out.
inline constexpr std::uint32_t kWaitForever = 0xFFFFFFFF;

/// The flags of an event search: exactly one direction, and the kinds of event to look for.
struct Search {
  /// Toward earlier, or toward later times.
  static constexpr std::uint32_t kBackward = 0x1;
  static constexpr std::uint32_t kForward = 0x2;
  /// A local maximum, or a local minimum.
  static constexpr std::uint32_t kMaximum = 0x4;
  static constexpr std::uint32_t kMinimum = 0x8;
  /// The last value before a break, or the first after one.
  static constexpr std::uint32_t kGapEdge = 0x10;
  /// A crossing of the given level.
  static constexpr std::uint32_t kCrossing = 0x20;
};

/// The application's side of a trace, which holds a reference to it. It may log values and create
/// or release objects from any of these calls. While one runs, the other calls of its thread wait.
class IZeltoTraceReceiver : public IUnknown {
 public:
  static constexpr IID kIid{
      0x9E40C7D8, 0x1A35, 0x4B92, {0x86, 0x0F, 0xD3, 0x57, 0x2C, 0x7B, 0xE1, 0x64}};

  /// Answers RequestPoints on the library's read thread: once for each page, then once with null.
  /// In that last call, ZELTO_E_NO_MORE_DATA means that there was nothing to read, and any other
  /// failure that the range was not read to its end: ZELTO_E_READ_FAILED, for one, if the trace was
  /// deleted or renamed, or its database deleted, meanwhile. Take a reference to keep `points`.
  ///
  /// The first pages given may hold pieces from before the start: the earlier pieces of the value
  /// in force there or, if that is a mark, all those of the value that it holds. Pieces may also
  /// come twice: a value that goes on after a gap in the data comes again whole, although its
  /// pieces before the gap came already.
  virtual void OnPoints(std::uint32_t id, HRESULT result, IZeltoTracePointEnumerator* points) = 0;

  /// Reports the connection's progress, on one of the library's threads or from within the factory.
  virtual void OnNotify(ConnectEvent event, HRESULT result, std::uint32_t extra) = 0;

  /// Passes on a value from the trace's channel. The library itself sends none.
  virtual void OnValue(std::uint32_t value) = 0;

  /// Answers RequestValue on the library's read thread, with the event's time and its Search bit.
  /// If none was found, `result` is E_FAIL and the rest, `id` included, is 0.
  virtual void OnValueRead(std::uint32_t time_low, std::uint32_t time_high, std::uint32_t flags,
                           std::uint32_t id, HRESULT result) = 0;

 protected:
  ~IZeltoTraceReceiver() = default;
};

/// A reader of one trace. Any thread may call it.
///
/// A call with a time-out waits that many milliseconds for the trace to open, and otherwise returns
/// ZELTO_E_TIMEOUT. The time-out does not cover the read itself. While the connection is down,
/// reads return ZELTO_E_DISCONNECTED. A read that needs a page which the server no longer has,
/// because the trace was deleted or renamed, or its database deleted, after the read began,
/// returns ZELTO_E_READ_FAILED. A null pointer is E_INVALIDARG.
///
/// The thread that reports a connection's progress also opens the traces, so a call from there
/// never waits: it times out at once until the trace's ConnectEvent::kTraceOpen.
class IZeltoTrace : public IUnknown {
 public:
  static constexpr IID kIid{
      0x090FF7B8, 0xFFA4, 0x11D0, {0xAA, 0x93, 0x00, 0xA0, 0x24, 0x9E, 0xA9, 0x9A}};

  /// Stores a reference to a raw query, which sees all that the server had acknowledged by now and
  /// may outlive the trace. ZELTO_E_NO_MORE_DATA if the trace is empty. An end before the start is
  /// a range like any other. If the point in force at the start lies before the end, it gives that
  /// point and then the first one past the end. Otherwise it gives one point: the first at or past
  /// the end, but none earlier than the first of the run of stored points in which the start falls.
  virtual HRESULT CreateQuery(std::uint64_t start, std::uint64_t end, std::uint32_t timeout_ms,
                              IZeltoTraceQuery** query) = 0;

  /// Queues the search of GetValue. Its answer comes to OnValueRead, with the id stored in `*id`.
  virtual HRESULT RequestValue(std::uint64_t time, std::uint32_t flags, std::uint32_t* id,
                               double level) = 0;

  /// Looks from `*time` for the nearest event that `*flags` asks for (see Search), and replaces
  /// them with its time and kind. ZELTO_E_READ_FAILED if there is none.
  virtual HRESULT GetValue(std::int64_t* time, std::uint32_t* flags, double level,
                           std::uint32_t timeout_ms) = 0;

  /// Fills in the attributes that `info->mask` asks for, and leaves in the mask those that the
  /// trace has. The caller frees the name. Waits up to 2 s for the trace to open.
  virtual HRESULT GetInfo(TraceInfo* info) = 0;

  /// Counts the stored records of a range, which are not the points that CreateQuery gives: each
  /// piece of a text or byte value counts once, and the breaks that a query adds between pages
  /// not at all. It counts whole runs of up to 100 records, from the run in which the start falls
  /// to the last one that begins by the end, so it may count records before the start and after
  /// the end, and leave out the first record past the end, which a query gives, where that record
  /// begins a run. A range that ends before it starts counts only runs that begin by its end, which
  /// are often none: it then gives 0 where CreateQuery gives a point.
  virtual HRESULT GetPointCount(std::uint64_t start, std::uint64_t end, std::uint32_t timeout_ms,
                                std::uint32_t* count) = 0;

  /// Queues a read of a range. Its answer comes to OnPoints, with the id stored in `*id`. With the
  /// pieces of each value joined, and each mark taken as the text or bytes before it at the mark's
  /// time, it gives what CreateQuery gives, and the further pieces that OnPoints tells of.
  virtual HRESULT RequestPoints(std::uint64_t start, std::uint64_t end, std::uint32_t* id) = 0;

  /// Drops a queued request unanswered, or stops the read of points that is being answered, whose
  /// last OnPoints still comes. A search cannot be dropped before the trace is open.
  virtual HRESULT CancelRequest(std::uint32_t id) = 0;

  /// Stores the VarTag of the newest value, and in `*flag` whether it holds until the next one.
  /// Both are 0 for an empty trace.
  virtual HRESULT GetLastValue(std::uint32_t timeout_ms, std::uint32_t* flag,
                               std::uint32_t* tag) = 0;

 protected:
  ~IZeltoTrace() = default;
};

/// Adds resampled queries. Every trace answers to it.
class IZeltoTraceEx : public IZeltoTrace {
 public:
  static constexpr IID kIid{
      0xB8A145D0, 0x6804, 0x11D4, {0x8E, 0x01, 0x00, 0x60, 0x08, 0xC9, 0xD8, 0xB9}};

  /// CreateQuery with resampling, on a grid that begins at `*start` even if that is 0. Null
  /// `options`, or Interpolation::kRaw, give a raw query, whatever the interval. Otherwise only a
  /// negative interval is E_INVALIDARG, and a mode that Interpolation does not name interpolates
  /// as kLinear does. A grid whose end lies before its start reads that raw range: it has its one
  /// point, at the start, only where that range's last point is not before the start.
  virtual HRESULT CreateQueryEx(const std::uint64_t* start, const std::uint64_t* end,
                                std::uint32_t timeout_ms, const QueryOptions* options,
                                IZeltoTraceQuery** query) = 0;

 protected:
  ~IZeltoTraceEx() = default;
};

/// Adds statistics queries. Every trace answers to it.
class IZeltoTraceExRs : public IZeltoTraceEx {
 public:
  static constexpr IID kIid{
      0x81E7CD60, 0x60F9, 0x11D5, {0x82, 0x7C, 0x00, 0xA0, 0x24, 0x87, 0xFF, 0x55}};

  /// Stores a reference to a query of statistics for each `*interval` (in 100 ns), beginning with
  /// the interval that ends at `*start`, or at the first point if that is 0. An interval's samples
  /// are its stored points and the values at its two ends, not weighted by time.
  /// E_INVALIDARG for an interval of 0 or above 0x7FFFFFFFFFFFFFFF, or an end before the start
  /// (other than 0).
  virtual HRESULT CreateQueryRs(const std::uint64_t* start, const std::uint64_t* end,
                                const std::uint64_t* interval, std::uint32_t timeout_ms,
                                IZeltoTraceQuery** query) = 0;

 protected:
  ~IZeltoTraceExRs() = default;
};

extern "C" {

/// Creates a reader of the trace \\computer\process\trace, and stores a reference to it in
/// `*trace`. It connects in the background. `reserved` is ignored.
///
/// E_INVALIDARG for a malformed name, one longer than a wide text may be (see the guide's Lengths),
/// or a null pointer; E_UNEXPECTED before ZeltoTraceStartup.
JXHIST_API HRESULT NewZeltoTrace(std::uint32_t reserved, const char16_t* name,
                                 IZeltoTraceReceiver* receiver, IZeltoTrace** trace);

/// The same for a given server and database, instead of those that the trace's process names. Give
/// both or neither. With them, `receiver` may be null.
JXHIST_API HRESULT NewZeltoTraceEx(std::uint32_t reserved, const char16_t* name,
                                   IZeltoTraceReceiver* receiver, IZeltoTrace** trace,
                                   const char16_t* server, const char16_t* database);

}  // extern "C"

}  // namespace jxhist
