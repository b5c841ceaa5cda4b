#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "jxhist/astring.h"
#include "values/time_conversion.h"

// The formats here are the pictures of platform/date_picture.h, and null stands for the user's own.
// At most nine digits of a fraction are shown.

namespace jxhist {

// The local date and time of day, joined by a space; an empty format leaves its part out. The time
// is rounded half up to `digits` decimals. "No time" gives an empty text, and so does a time that
// has no calendar form.
void FormatLocalDateTime(AString& out, const SecondsFraction& time, const char* date_format,
                         const char* time_format, std::uint32_t digits, bool time_first);

// `time_format` with a full stop and the first `digits` digits of `fraction` after all its seconds.
void BuildFractionalTimeFormat(AString& out, const char* time_format, std::uint32_t digits,
                               double fraction);

// The date and the time of day, in the user's formats, as FormatLocalDateTime gives them. It is for
// long runs of times: the formats are worked out once, and the calendar once a minute.
class LocalDateTimeTexts {
 public:
  explicit LocalDateTimeTexts(std::uint32_t digits);

  void Set(const SecondsFraction& time);

  const std::string& date() const { return date_; }
  const std::string& time() const { return time_; }

 private:
  static constexpr double kNoMinute = std::numeric_limits<double>::infinity();

  // Moves to the local minute that holds `seconds`. False if there is none.
  bool EnterMinute(double seconds);

  const std::uint32_t digits_;
  const std::string time_format_;  // For strftime, with marks for the seconds and the fraction.
  double minute_start_ = kNoMinute;
  std::string marked_time_;
  std::string date_;
  std::string time_;
};

}  // namespace jxhist
