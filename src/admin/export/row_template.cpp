#include "admin/export/row_template.h"

#include <array>
#include <utility>

#include "values/display_format.h"

namespace jxhist {

// Those before kDate have an element for each trace.
enum class RowTemplate::Variable : std::uint8_t { kValue, kQuality, kSignals, kDate, kTime, kRow };

namespace {

constexpr std::array kVariableNames = {"value", "quality", "signals", "date", "time", "row"};

void ShowValue(const VarData& value, AString& text) {
  // The usual case needs no storage object.
  if (value.type_word() == static_cast<std::uint32_t>(VarTag::kNumber)) {
    FormatDisplayString(value.ToDouble(), kDisplayGeneral, text);
    return;
  }
  VarData converted = value;
  if (converted.tag() != VarTag::kAnsiString) converted.ChangeType(VarTag::kAnsiString);
  const char* characters = "";
  converted.GetAnsiString(&characters);
  text = characters;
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
    SetVariables([&](Variable variable, std::uint32_t index) {
      return AString(TextOf(row, variable, index));
    });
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

std::string_view RowTemplate::TextOf(const Row& row, Variable variable, std::uint32_t index) {
  const SessionTrace::Point& point = row.points[index];
  if (variable < Variable::kDate && !point.HasValue()) return {};
  switch (variable) {
    case Variable::kValue:
      ShowValue(point.value, field_);
      break;
    case Variable::kQuality:
      field_ = NumberText(point.quality);
      break;
    case Variable::kSignals:
      field_ = NumberText(point.flag);
      break;
    case Variable::kDate:
      return TimeTexts(row.time).date();
    case Variable::kTime:
      return TimeTexts(row.time).time();
    case Variable::kRow:
      field_ = NumberText(static_cast<double>(row.number));
      break;
  }
  return field_.view();
}

const LocalDateTimeTexts& RowTemplate::TimeTexts(std::uint64_t time) {
  if (std::exchange(shown_time_, time) != time) time_texts_.Set(FileTimeToSecondsFraction(time));
  return time_texts_;
}

}  // namespace jxhist
