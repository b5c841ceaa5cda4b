#pragma once

#include <string>

#include "jxhist/astring.h"
#include "values/display_format.h"

namespace jxhist {

// How a template shows a number: as a VarData does, with six significant digits.
inline std::string NumberText(double number) {
  AString text;
  FormatDisplayString(number, kDisplayGeneral, text);
  return std::string(text.view());
}

}  // namespace jxhist
