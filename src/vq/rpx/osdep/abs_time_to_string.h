#pragma once

#include <cstdint>

#include "jxhist/abs_time.h"
#include "vq/rpx/string.h"

namespace vq::rpx::osdep {

// Any other value acts as kLocal.
enum class TimeMode : std::int32_t {
  kUtc = 0,
  // Through the C library from 1970 to 2038, where a time shown without a fraction is rounded to
  // the nearest second. Outside those years it is kLocalFileTime.
  kLocal = 1,
  // Through the platform's file times; a fraction that is not shown is cut off.
  kLocalFileTime = 2,
};

// The display text of `time`: a date part and a time part, laid out by strftime formats in which
// `%#d` and its kin drop the leading zero. A null format stands for the user's own. Up to three
// digits of the fraction follow the seconds, and `time_suffix`, which may be null, follows the
// time. AbsTime::Minimum gives an empty text, as does a result of more than 511 bytes.
//
// Throws InvalidArgument for more than three digits, OutOfRange for a time outside the years 1601
// to 9999, and LibraryNotLoaded without ICU.
WString AbsTimeToString(AbsTime time, const char16_t* date_format, const char16_t* time_format,
                        std::uint32_t fractional_digits, TimeMode mode, bool time_first,
                        const char16_t* time_suffix);

}  // namespace vq::rpx::osdep
