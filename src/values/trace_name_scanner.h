#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "values/text.h"
#include "values/trace_name.h"

namespace jxhist {

// Takes the pieces of a trace name off its front. What is not there is not taken.
class TraceNameScanner {
 public:
  static constexpr char16_t kQuote = u'\'';

  explicit TraceNameScanner(std::u16string_view name) : rest_(UpToTerminator(name)) {}

  std::u16string_view Rest() const { return rest_; }
  bool AtEnd() const { return rest_.empty(); }
  bool At(std::u16string_view text) const { return rest_.starts_with(text); }
  bool AtSeparator() const { return At(u"\\") || At(u"."); }

  bool Take(std::u16string_view text) {
    if (!At(text)) return false;
    rest_.remove_prefix(text.size());
    return true;
  }

  bool TakeSeparator() { return Take(u"\\") || Take(u"."); }
  bool TakeTrailingDot() { return rest_ == u"." && Take(u"."); }

  // A lone dot, or a host name, which does not start with one.
  std::u16string_view TakeComputer() {
    if (rest_ == u"." || At(u".\\")) return TakeFirst(1);
    return At(u".") ? std::u16string_view() : TakeFirst(rest_.find_first_of(kNotInComputer));
  }

  // An ASCII letter, then letters, digits and underscores.
  std::u16string_view TakeProcess() {
    if (AtEnd() || !IsLetter(rest_.front())) return {};
    const auto* end = std::ranges::find_if_not(
        rest_, [](char16_t c) { return IsLetter(c) || (c >= u'0' && c <= u'9') || c == u'_'; });
    return TakeFirst(static_cast<std::size_t>(end - rest_.begin()));
  }

  TraceName::Status TakeSegment() {
    using enum TraceName::Status;
    if (!rest_.starts_with(kQuote)) {
      return TakeFirst(rest_.find_first_of(kNotInSegment)).empty() ? kEmptySegment : kOk;
    }
    // A doubled quote scans like one quoted piece that ends and another that starts.
    std::size_t end = 0;
    while (rest_.substr(end).starts_with(kQuote)) {
      const std::size_t closing = rest_.find(kQuote, end + 1);
      if (closing == std::u16string_view::npos) return kUnterminatedQuote;
      end = closing + 1;
    }
    rest_.remove_prefix(end);
    return kOk;
  }

 private:
  static constexpr std::u16string_view kNotInSegment = u"\\.'\r\n";
  static constexpr std::u16string_view kNotInComputer = u"\\'\r\n/ \t";

  static bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

  std::u16string_view TakeFirst(std::size_t count) {
    const std::u16string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(taken.size());
    return taken;
  }

  std::u16string_view rest_;
};

}  // namespace jxhist
