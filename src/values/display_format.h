#pragma once

#include <cstdint>

#include "jxhist/astring.h"

// A display format is a code that says how a number is shown. No text depends on a locale.
//
//   0             six significant digits, as 1.5 or 1E+10; so is every code above 73
//   1-9, 10-18    fixed and scientific, with 0 to 8 decimals
//   19-25         a whole number, padded with zeros to 2 to 8 places
//   26-34         days as hours, minutes or seconds, each with 0 to 2 decimals
//   35-43         days as an elapsed time, as 36:00:00
//   44-55, 64-73  an OLE date as a date, a time of day or both
//   56-63         the low 32 bits in hexadecimal, with at least 1 to 8 digits

namespace jxhist {

inline constexpr std::uint32_t kDisplayGeneral = 0;
inline constexpr std::uint32_t kDisplayIsoDateTime = 72;  // 2003-05-12 12:00:00

// Writes the text and a zero, and returns the text's length. A plain number (codes up to 25) that
// does not fit falls back on kDisplayGeneral. What still does not fit, or lies outside the range of
// its format, gives the result of FillStars. An exponent takes three digits when the text is
// fitted, as 1E+010, and is then shown without leading zeros, as 1E+10.
std::int32_t FormatDisplayValue(double value, std::uint32_t code, char* buffer, std::uint32_t size);

// The same into a string, where only a value outside the range of its format gives stars.
std::int32_t FormatDisplayString(double value, std::uint32_t code, AString& out);

// The text of a number in the general format.
AString NumberText(double number);

// Writes as many stars as fit, at most 15, and a zero. Returns minus the number of stars.
std::int32_t FillStars(char* buffer, std::uint32_t size);

}  // namespace jxhist
