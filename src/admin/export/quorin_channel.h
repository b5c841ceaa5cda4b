#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "admin/editor/session_trace.h"
#include "values/output_file.h"

namespace jxhist {

// What stands for a point without value.
inline constexpr double kQuorinNoReal = 9.9E34;
inline constexpr std::uint8_t kQuorinNoBool = 2;

// The files of one trace, which have one record a point:
//
//   real trace      .R64  f64 time, f64 value
//   boolean trace   .R64  f64 time              .LOG  u8 value
//
// A time is local, in seconds since the start of a year 0 that has 365 days.
struct QuorinChannel {
  std::string r64_path;
  std::string log_path;
  // kNumber or kBool, once there is a point.
  VarTag tag = VarTag::kEmpty;
  std::int64_t point_count = 0;
};

// Streams one trace into its files. Whatever cannot be created or written throws E_FAIL.
class QuorinChannelWriter {
 public:
  // Creates the .R64 file of the trace with this index, beside the header file `destination`.
  QuorinChannelWriter(std::string_view destination, std::int64_t index);

  // The first number or truth value gives the channel its type, to which later values are
  // converted. False for a point before it, which is left out.
  bool Write(const SessionTrace::Point& point);
  void Close();

  const QuorinChannel& channel() const { return channel_; }

 private:
  bool FixType(VarTag tag);
  bool WriteValue(const SessionTrace::Point& point);
  bool WriteReal(double number);

  QuorinChannel channel_;
  OutputFile r64_file_;
  std::optional<OutputFile> log_file_;
};

}  // namespace jxhist
