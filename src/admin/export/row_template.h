#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "admin/editor/session_trace.h"
#include "admin/export/variable_map.h"
#include "values/local_date_time.h"

namespace jxhist {

// The decimals of the second in a template's times.
inline constexpr std::uint32_t kTemplateTimeDigits = 3;

struct Row {
  std::uint64_t number = 0;
  std::uint64_t time = 0;
  // One for each trace, without a value where the trace gave none.
  std::vector<SessionTrace::Point> points;
};

// Turns rows into text. The template sees the export's variables, and also value, quality and
// signals, with an element for each trace, and date, time and row.
//
// Most templates are expanded only once, and a row then costs the variables that they use. One that
// puts a row's variable into an index or an argument is expanded for every row.
class RowTemplate {
 public:
  RowTemplate(std::string text, VariableMap variables, std::uint32_t trace_count);

  // Good until the next call. Throws the template's error.
  std::string_view Expand(const Row& row);

 private:
  enum class Variable : std::uint8_t;

  // Calls `text_of(variable, index)` for every element of a row's variables.
  void SetVariables(auto text_of);
  // Good until the next call.
  std::string_view TextOf(const Row& row, Variable variable, std::uint32_t index);
  const LocalDateTimeTexts& TimeTexts(std::uint64_t time);

  const std::string text_;
  const std::uint32_t trace_count_;
  VariableMap variables_;
  std::optional<VariableMap::Form> form_;
  LocalDateTimeTexts time_texts_{kTemplateTimeDigits};
  std::optional<std::uint64_t> shown_time_;
  AString field_;
  std::string line_;
};

}  // namespace jxhist
