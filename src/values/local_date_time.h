#pragma once

#include <cstdint>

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

// `time_format` with a full stop and the first `digits` digits of `fraction` after every seconds
// field.
void BuildFractionalTimeFormat(AString& out, const char* time_format, std::uint32_t digits,
                               double fraction);

}  // namespace jxhist
