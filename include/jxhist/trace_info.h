#pragma once

#include <cstdint>

namespace jxhist {

/// The attributes of a trace. A field counts only when its bit is set in `mask`. A logger needs
/// kName, kHeaderAttr and kTimeType, and with kQuantum a finite quantum.
struct TraceInfo {
  /// A value holds until the next one. Without it, values are interpolated linearly.
  static constexpr std::uint32_t kStepped = 0x1;

  /// Each of these says that the field of its name is present.
  static constexpr std::uint32_t kQuantum = 0x2;
  static constexpr std::uint32_t kHeaderAttr = 0x4;
  static constexpr std::uint32_t kServerAttr10 = 0x10;
  static constexpr std::uint32_t kServerAttr20 = 0x20;
  static constexpr std::uint32_t kServerAttr40 = 0x40;
  static constexpr std::uint32_t kServerAttr80 = 0x80;
  static constexpr std::uint32_t kName = 0x100;
  static constexpr std::uint32_t kTimeType = 0x200;

  /// Every record stores its whole time instead of the distance from the record before it.
  static constexpr std::uint32_t kAbsoluteTimes = 0x400;

  /// The bits above.
  std::uint32_t mask = 0;
  /// The server's own attributes. Only IZeltoTrace::GetInfo fills them.
  std::uint32_t serverAttr10 = 0;
  std::uint64_t serverAttr20 = 0;
  std::uint64_t serverAttr40 = 0;
  /// Numbers are stored to the nearest step of this size. Without it they are stored exactly, and
  /// so they are with a quantum of 0 or below. A number is stored as the whole steps from the one
  /// before, (value - last) / quantum, so a quantum that is NaN or infinite, which would store
  /// wrong values, is E_INVALIDARG.
  double quantum = 0;
  /// The application's own eight bytes, which are copied into the header of every page.
  std::uint64_t headerAttr = 0;
  std::uint32_t serverAttr80 = 0;
  /// \\computer\process\trace. Going in, the caller keeps the text. Coming out of
  /// IZeltoTrace::GetInfo it is a BSTR, which the caller frees with SysFreeString.
  const char16_t* name = nullptr;
  /// The resolution exponent e, 0 to 9: time stamps are rounded down to multiples of 10^e x 100 ns.
  std::uint8_t timeType = 0;
};

}  // namespace jxhist
