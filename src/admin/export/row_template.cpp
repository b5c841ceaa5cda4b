#include "admin/export/row_template.h"

#include <array>
#include <utility>

#include "admin/export/number_text.h"

namespace jxhist {

// Those before kDate have an element for each trace.
enum class RowTemplate::Variable : std::uint8_t { kValue, kQuality, kSignals, kDate, kTime, kRow };

namespace {

constexpr std::array kVariableNames = {"value", "quality", "signals", "date", "time", "row"};

std::string ValueText(VarData value) {
  // The usual case needs no storage object.
  if (value.type_word() == static_cast<std::uint32_t>(VarTag::kNumber)) {
    return NumberText(value.ToDouble());
  }
  if (value.tag() != VarTag::kAnsiString) value.ChangeType(VarTag::kAnsiString);
  const char* text = "";
  value.GetAnsiString(&text);
  return text;
}

}  // namespace

void RowTemplate::SetVariables(auto text_of) {
  for (std::size_t position = 0; position < kVariableNames.size(); ++position) {
    const auto variable = static_cast<Variable>(position);
    const AString name = kVariableNames[position];
    const std::uint32_t count = variable < Variable::kDate ? trace_count_ : 1;
    for (std::uint32_t index = 0; index < count; ++index) {
      variables_.setVariable(name, index, text_of(variable, index));
    }
  }
}

RowTemplate::RowTemplate(std::string text, VariableMap variables, std::uint32_t trace_count)
    : text_(std::move(text)), trace_count_(trace_count), variables_(std::move(variables)) {
  SetVariables([](Variable, std::uint32_t) { return AString(); });
  form_ = variables_.prepare(text_.c_str(), kVariableNames);
}

std::string_view RowTemplate::Expand(const Row& row) {
  if (!form_) {
    SetVariables(
        [&](Variable variable, std::uint32_t index) { return TextOf(row, variable, index); });
    return line_ = variables_.expand(text_.c_str()).view();
  }
  line_.clear();
  std::size_t copied = 0;
  for (const VariableMap::Form::Gap& gap : form_->gaps) {
    line_.append(form_->text, copied, gap.offset - copied);
    line_ += TextOf(row, static_cast<Variable>(gap.variable), gap.index);
    copied = gap.offset;
  }
  return line_.append(form_->text, copied);
}

std::string RowTemplate::TextOf(const Row& row, Variable variable, std::uint32_t index) {
  const SessionTrace::Point& point = row.points[index];
  if (variable < Variable::kDate && !point.HasValue()) return {};
  switch (variable) {
    case Variable::kValue:
      return ValueText(point.value);
    case Variable::kQuality:
      return NumberText(point.quality);
    case Variable::kSignals:
      return NumberText(point.flag);
    case Variable::kDate:
      return TimeTexts(row.time).date();
    case Variable::kTime:
      return TimeTexts(row.time).time();
    case Variable::kRow:
      break;
  }
  return NumberText(static_cast<double>(row.number));
}

const LocalDateTimeTexts& RowTemplate::TimeTexts(std::uint64_t time) {
  if (std::exchange(shown_time_, time) != time) time_texts_.Set(FileTimeToSecondsFraction(time));
  return time_texts_;
}

}  // namespace jxhist
