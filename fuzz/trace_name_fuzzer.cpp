// Two trace names in UTF-8, one a line. The client compares names and the server stores their keys,
// so the two ways have to agree.

#include <algorithm>

#include "fuzz/support/target.h"
#include "values/text.h"
#include "values/trace_name.h"

namespace jxhist::fuzz {
namespace {

void Parse(const std::u16string& name) {
  const bool has_computer = TraceName::GetComputer(name).has_value();
  const bool has_process = TraceName::GetProcess(name).has_value();
  const bool has_trace = TraceName::GetTrace(name).has_value();
  if (TraceName::Validate(name) == S_OK) Check(has_computer && has_process && has_trace);
  for (const std::u16string_view segment : TraceName::Segments(name)) {
    Check(name.find(segment) != std::u16string::npos);
  }
  Check(FromUtf8(ToUtf8(name)) == name);
}

}  // namespace

void Fuzz(ByteSpan input) {
  const std::u16string text = FromUtf8(AsText(input));
  const std::size_t line_end = std::min(text.find(u'\n'), text.size());
  const std::u16string a = text.substr(0, line_end);
  const std::u16string b = text.substr(std::min(line_end + 1, text.size()));
  Parse(a);
  Parse(b);

  const auto order = TraceName::Compare(a, b) <=> 0;
  Check(order == (0 <=> TraceName::Compare(b, a)));
  Check(order == (TraceName::SortKey(a) <=> TraceName::SortKey(b)));
  Check((order == 0) == (TraceName::Key(a) == TraceName::Key(b)));
}

}  // namespace jxhist::fuzz
