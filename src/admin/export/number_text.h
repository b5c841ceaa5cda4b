#pragma once

#include "jxhist/astring.h"
#include "values/display_format.h"

namespace jxhist {

// How a template shows a number: as a VarData does, with six significant digits.
inline AString NumberText(double number) {
  AString text;
  FormatDisplayString(number, kDisplayGeneral, text);
  return text;
}

}  // namespace jxhist
