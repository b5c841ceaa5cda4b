// An export template. Filling the gaps of its prepared form has to give what expanding it gives.

#include <optional>

#include "admin/export/variable_map.h"
#include "fuzz/support/target.h"
#include "values/exception.h"

namespace jxhist::fuzz {
namespace {

constexpr const char* kOpenVariables[] = {"value"};
// The second value looks like a variable. Fill inserts it as it stands, so the check fails if
// expanding replaces it with 3.
constexpr const char* kValues[] = {"1", "{n}", "\"#"};

VariableMap Variables() {
  VariableMap variables;
  variables.setVariable("n", "3");
  variables.setVariable("delimiter", ",");
  for (std::uint32_t i = 0; i < std::size(kValues); ++i) {
    variables.setVariable("name", i, kValues[i]);
    variables.setVariable("value", i, kValues[i]);
  }
  return variables;
}

std::optional<AString> Expand(const VariableMap& variables, const std::string& text) {
  try {
    return variables.expand(text.c_str());
  } catch (const Exception&) {
    return std::nullopt;
  }
}

// Needs the gaps in ascending order of offset. For the text "a,b" with gap 0 at offset 1 and gap 1
// at offset 2, it gives "a1,{n}b". An index past the values adds nothing.
std::string Fill(const VariableMap::Form& form) {
  std::string text;
  std::size_t copied = 0;
  for (const VariableMap::Form::Gap& gap : form.gaps) {
    text.append(form.text, copied, gap.offset - copied);
    if (gap.index < std::size(kValues)) text += kValues[gap.index];
    copied = gap.offset;
  }
  return text.append(form.text, copied);
}

}  // namespace

void Fuzz(ByteSpan input) {
  static const VariableMap variables = Variables();
  const std::string text = AsText(input);
  const std::optional<AString> expanded = Expand(variables, text);
  // A text that cannot be expanded has nothing to compare with. One that prepare gives no form for
  // is passed over as well.
  if (!expanded) return;
  if (const auto form = variables.prepare(text.c_str(), kOpenVariables)) {
    Check(Fill(*form) == expanded->view());
  }
}

}  // namespace jxhist::fuzz
