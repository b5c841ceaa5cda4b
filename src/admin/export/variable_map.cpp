#include "admin/export/variable_map.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <locale>
#include <string_view>
#include <utility>

#include "platform/ascii.h"
#include "values/display_format.h"
#include "values/exception.h"

namespace jxhist {
namespace {

constexpr const char* kInExpression = "VariableMap::parseExpression";
constexpr const char* kInVariable = "VariableMap::getVariable";
constexpr const char* kInFunction = "VariableMap::doFunction";

// What one copy of a body costs even if it is empty, in characters.
constexpr std::size_t kEffortPerCopy = 32;

void Require(bool condition, const char* where) {
  if (!condition) throw Exception(where, E_INVALIDARG);
}

// The number that `text` starts with, or the nearer bound if it has more than 32 bits.
std::int32_t LeadingNumber(const std::string& text, const char* where) {
  using Limits = std::numeric_limits<std::int32_t>;
  char* end = nullptr;
  const std::int64_t number = std::strtoll(text.c_str(), &end, 10);
  Require(end != text.c_str(), where);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(number, Limits::min(), Limits::max()));
}

bool StartsWithNoCase(std::string_view text, std::string_view start) {
  return EqualAsciiNoCase(text.substr(0, start.size()), start);
}

}  // namespace

// One run through a template. Each step takes a position in a terminated text, appends to `out`,
// and returns the position after what it has read.
class VariableMap::Expansion {
 public:
  Expansion(const VariableMap& map, std::span<const char* const> open) : map_(map), open_(open) {}

  Form Run(const char* text) && {
    if (text != nullptr) scanText(text, form_.text);
    return std::move(form_);
  }

 private:
  // Ends at the terminator, or at one of `stops` outside quotes.
  const char* scanText(const char* at, std::string& out, std::string_view stops = {}) {
    bool literal = false;
    while (*at != '\0' && (literal || stops.find(*at) == std::string_view::npos)) {
      if (*at == '"') {
        literal = !literal;
        ++at;
      } else if (!literal && *at == '{') {
        at = parseExpression(at, out);
      } else {
        if (!literal && (*at == '\\' || (*at == '\r' && at[1] == '\n'))) ++at;
        if (*at != '\0') Append(out, {at++, 1});
      }
    }
    return at;
  }

  const char* parseExpression(const char* brace, std::string& out) {
    const char* const begin = SkipSpace(brace + 1);
    const char* end = begin;
    while (Is(std::ctype_base::alnum, *end)) ++end;
    Require(*end == '(' || *end == '[' || *end == '}', kInExpression);
    Require(++nesting_ <= kMaxNesting, kInExpression);
    const AString name(std::string_view(begin, end));
    const char* const after =
        *end == '(' ? doFunction(name, end, out) : getVariable(name, end, out);
    --nesting_;
    return after;
  }

  const char* getVariable(const AString& name, const char* at, std::string& out) {
    const auto variable = map_.variables_.find(name);
    Require(variable != map_.variables_.end(), kInVariable);
    std::uint32_t index = 0;
    if (*at == '[') {
      std::string text;
      at = scanText(at + 1, text, "]");
      Require(*at++ == ']' && Is(std::ctype_base::digit, text[0]), kInVariable);
      index = LeadingNumber(text, kInVariable);
    }
    at = SkipClosingBrace(at, kInVariable);
    if (index < variable->second.size() && !LeaveGap(name, index, out)) {
      Append(out, variable->second[index]);
    }
    return at;
  }

  const char* doFunction(const AString& name, const char* at, std::string& out) {
    Require(compareNoCase(name, "repeat") == 0, kInFunction);
    std::string placeholder;
    std::string first;
    std::string last;
    std::string body;
    ++at;
    for (std::string* argument : {&placeholder, &first, &last, &body}) {
      bool more = false;
      at = readArg(at, *argument, more);
      Require(more == (argument != &body), kInFunction);
    }
    at = SkipClosingBrace(at, kInFunction);
    Require(!placeholder.empty(), kInFunction);

    std::string copies;
    const std::int32_t end = LeadingNumber(last, kInFunction);
    for (std::int32_t number = LeadingNumber(first, kInFunction); number < end; ++number) {
      substitute(body, placeholder, NumberText(number), copies);
    }
    scanText(copies.c_str(), out);
    return at;
  }

  const char* readArg(const char* at, std::string& argument, bool& more) {
    at = scanText(SkipSpace(at), argument, ",)");
    Require(*at != '\0', "VariableMap::readArg");
    more = *at == ',';
    return at + 1;
  }

  void substitute(std::string_view body, std::string_view placeholder, std::string_view replacement,
                  std::string& out) {
    Spend(kEffortPerCopy);
    while (!body.empty()) {
      Spend(placeholder.size());
      const bool match = StartsWithNoCase(body, placeholder);
      Append(out, match ? replacement : body.substr(0, 1));
      body.remove_prefix(match ? placeholder.size() : 1);
    }
  }

  // False unless the variable is an open one.
  bool LeaveGap(const AString& name, std::uint32_t index, const std::string& out) {
    const auto found = std::ranges::find_if(
        open_, [&name](const char* open) { return compareNoCase(name, open) == 0; });
    if (found == open_.end()) return false;
    Require(&out == &form_.text, kInVariable);
    Spend(sizeof(Form::Gap));
    form_.gaps.push_back({out.size(), static_cast<std::size_t>(found - open_.begin()), index});
    return true;
  }

  bool Is(std::ctype_base::mask kind, char c) const { return classes_.is(kind, c); }

  const char* SkipSpace(const char* at) const {
    while (Is(std::ctype_base::space | std::ctype_base::blank, *at)) ++at;
    return at;
  }

  const char* SkipClosingBrace(const char* at, const char* where) const {
    at = SkipSpace(at);
    Require(*at == '}', where);
    return at + 1;
  }

  // Whatever is scanned but the template itself was written here first, so this bounds both.
  void Append(std::string& out, std::string_view text) {
    Spend(text.size());
    out += text;
  }

  void Spend(std::size_t effort) {
    effort_ += effort;
    Require(effort_ <= kMaxEffort, "VariableMap::expand");
  }

  const VariableMap& map_;
  const std::span<const char* const> open_;
  const std::locale locale_;
  const std::ctype<char>& classes_ = std::use_facet<std::ctype<char>>(locale_);
  Form form_;
  int nesting_ = 0;
  std::size_t effort_ = 0;
};

void VariableMap::setVariable(const AString& name, std::uint32_t index, const AString& value) {
  Require(name.view().find_first_of("{}") == std::string_view::npos, "VariableMap::setVariable");
  std::vector<AString>& elements = variables_[name];
  if (elements.size() <= index) elements.resize(std::size_t{index} + 1);
  elements[index] = value;
}

AString VariableMap::expand(const char* text) const { return Expansion(*this, {}).Run(text).text; }

std::optional<VariableMap::Form> VariableMap::prepare(const char* text,
                                                      std::span<const char* const> open) const {
  try {
    return Expansion(*this, open).Run(text);
  } catch (const Exception&) {
    return std::nullopt;
  }
}

}  // namespace jxhist
