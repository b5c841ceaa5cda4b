#pragma once

#include <string>
#include <string_view>

#include "platform/system_time.h"

// A picture lays out a date or a time with runs of letters:
//
//   d dd   day       ddd dddd  name of the weekday    h hh  hour of 12    m mm  minute
//   M MM   month     MMM MMMM  name of the month      H HH  hour of 24    s ss  second
//   y yy   year of the century     yyyy  year         t tt  AM or PM
//
// A single letter has no leading zero, and three letters give the short name. A run of any other
// length gives nothing, and neither does the era, g. Other characters, and whatever stands between
// single quotes, are copied.

namespace jxhist {

inline constexpr char kPictureQuote = '\'';

// The strftime format, as UserLocale::Format takes it, that shows what `picture` shows.
std::string LocalePictureToFormat(std::string_view picture);

// The text of `time` in the user's language, or an empty one if it would reach kTimeTextCapacity.
std::string FormatByPicture(const SystemTime& time, std::string_view picture);

}  // namespace jxhist
