/*
 * Turns a short text into a stream of points, so that a test can write its input in one line and
 * compare values as text through Show().
 */
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "traces/reading/point_source.h"

namespace jxhist::test {

// Points written as "break@10 1.5@10 on@20 'text@30 2@40s", where "s" marks a stepped point.
class PointScript final : public PointSource {
 public:
  // NextRaw() returns last once the script is used up, and again on further calls, so a script can
  // also end in an error.
  explicit PointScript(const std::string& script, HRESULT last = ZELTO_E_NO_MORE_DATA)
      : script_(script), last_(last) {}

  HRESULT NextRaw(TracePoint* point) override {
    std::string word;
    if (!(script_ >> word)) return last_;
    // For "2@40s" the value is 2 and the time 40, as stoull stops at the s. Words are split at
    // spaces, so a text cannot hold one.
    const std::size_t at = word.find('@');
    *point = {.value = Parse(word.substr(0, at)),
              .time = std::stoull(word.substr(at + 1)),
              .stepped = word.ends_with('s')};
    return S_OK;
  }

  // A value as a script has it, or "-" for the empty one.
  static std::string Show(const VarData& value) {
    if (value.tag() == VarTag::kEmpty) return "-";
    if (value.tag() == VarTag::kBool) return value.ToBool() ? "on" : "off";
    if (const char* text = nullptr; value.GetAnsiString(&text)) return std::string("'") + text;
    if (value.tag() != VarTag::kNumber) return "?";
    std::ostringstream number;
    number << value.ToDouble();
    return number.str();
  }

 private:
  static VarData Parse(const std::string& text) {
    if (text == "break") return VarData::FromBits(VarTag::kMarker);
    if (text == "on" || text == "off") return VarData::FromBits(VarTag::kBool, text == "on");
    // The quote is cut off here, and it keeps "'on" a text rather than a bool.
    if (text.starts_with('\'')) return VarData(text.c_str() + 1);
    return VarData::FromDouble(std::stod(text));
  }

  std::istringstream script_;
  const HRESULT last_;
};

}  // namespace jxhist::test
