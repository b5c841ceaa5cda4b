#pragma once

#include <cstdint>

#include "jxhist/unknown.h"
#include "jxhist/var_data.h"

// The points of a trace. Every time is a count of 100 ns since 1601-01-01 00:00 UTC.

namespace jxhist {

/// How a query finds a value between two stored points. Any other value is taken as kLinear.
enum class Interpolation : std::uint8_t {
  kRaw = 0,      ///< the stored points, as they are
  kNatural = 1,  ///< steps on a stepped trace, linear on any other
  kStep = 2,     ///< the earlier point's value
  kLinear = 3,   ///< on the line between the two; booleans step all the same
};

/// Asks for values on a regular grid, from the query's start on.
struct QueryOptions {
  /// Seconds between grid points. With less than 100 ns, 0 or NaN, the grid has one point.
  double interval = 0;
  Interpolation mode = Interpolation::kRaw;
};

/// The elements of the vector that a statistics query gives for each interval: the value at its
/// end, and four numbers. Those are VarTag::kEmpty if it has no samples, or holds a text or bytes.
struct Statistic {
  static constexpr std::uint32_t kEndValue = 0;
  static constexpr std::uint32_t kMean = 1;
  static constexpr std::uint32_t kMin = 2;
  static constexpr std::uint32_t kMax = 3;
  /// Of a sample: the squared deviations from the mean are divided by one less than their count.
  static constexpr std::uint32_t kStdDev = 4;
};

/// Walks the points of a time range. One thread reads it at a time; any thread may cancel it.
class IZeltoTraceQuery : public IUnknown {
 public:
  static constexpr IID kIid{
      0xC6F7DAF0, 0x0D15, 0x11D1, {0x85, 0xA2, 0x00, 0xA0, 0x24, 0x6D, 0xF4, 0x48}};

  /// Stores the next point. `*flag` is 1 if its value holds until the next point.
  ///
  /// A raw query gives the point in force at the start, every point up to and at the end, and the
  /// first one past the end if none was at it. Where a logger's time went back, the data before and
  /// after that step are read one after the other, each with its own edges. A break in the data is
  /// a VarTag::kMarker value; one comes before each logger's first value, with the same time. A
  /// resampled query gives VarTag::kEmpty where the trace has no value. A statistics query gives a
  /// vector (see Statistic) at each interval's end, and ignores `quality` and `flag`.
  ///
  /// ZELTO_E_NO_MORE_DATA is the end. Any other failure, such as ZELTO_E_DISCONNECTED, means that
  /// points may be missing. ZELTO_E_READ_FAILED means that the server no longer has the pages that
  /// were to come, because the trace was deleted or renamed, or its database deleted, meanwhile.
  /// The end and every failure are final: to read on, create a new query. Only after E_OUTOFMEMORY
  /// the same query can be asked again, and loses nothing.
  virtual HRESULT Next(VarData* value, std::uint64_t* time, std::uint32_t* quality,
                       std::uint16_t* flag) = 0;

  /// Has the query fetch no further page, so that it ends with the page it is on.
  virtual HRESULT Cancel() = 0;

 protected:
  ~IZeltoTraceQuery() = default;
};

// What IZeltoTracePointEnumerator::Next has stored, where it is not a whole value. A text or byte
// value comes as pieces of bytes. Those of a text, joined in order, are its packed string.

/// A piece of a narrow text, and the last one.
inline constexpr HRESULT ZELTO_S_PIECE_NARROW = MakeResult(0x0ABC0121);
inline constexpr HRESULT ZELTO_S_LAST_PIECE_NARROW = MakeResult(0x0ABC0122);
/// The same for a wide text.
inline constexpr HRESULT ZELTO_S_PIECE_WIDE = MakeResult(0x0ABC0123);
inline constexpr HRESULT ZELTO_S_LAST_PIECE_WIDE = MakeResult(0x0ABC0124);
/// The same for bytes.
inline constexpr HRESULT ZELTO_S_PIECE_BYTES = MakeResult(0x0ABC0125);
inline constexpr HRESULT ZELTO_S_LAST_PIECE_BYTES = MakeResult(0x0ABC0126);
/// The text or byte value before it still held at this time. The value is left as it was.
inline constexpr HRESULT ZELTO_S_END_MARK = MakeResult(0x0ABC0127);

/// The points of one page of a range. It may be kept, with a reference, and read on any one thread.
/// The first of a range may give pieces from before its start, and pieces may come twice after a
/// gap in the data (see IZeltoTraceReceiver::OnPoints).
class IZeltoTracePointEnumerator : public IUnknown {
 public:
  static constexpr IID kIid{
      0x1CFE97D1, 0x3EBC, 0x11D3, {0x8B, 0x93, 0x00, 0x60, 0x08, 0xC9, 0xD8, 0xB9}};

  /// Stores the next point, as IZeltoTraceQuery::Next does for a raw query, and returns S_OK or one
  /// of the codes above. ZELTO_E_NO_MORE_DATA at the end of the page, or after a cancel.
  virtual HRESULT Next(VarData* value, std::uint64_t* time, std::uint32_t* quality,
                       std::uint16_t* flag) = 0;

 protected:
  ~IZeltoTracePointEnumerator() = default;
};

}  // namespace jxhist
