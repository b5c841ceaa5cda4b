#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "jxhist/astring.h"

namespace jxhist {

// Named lists of texts, and the template language that refers to them:
//
//   {name}  {name[2]}                element 0 or 2 of a variable; nothing beyond its last one
//   {repeat(#, first, last, body)}   the body for each number from first up to, but not including,
//                                    last, with the number in place of every #
//   "text"  \c                       a text or one character that is copied as it stands
//
// Names ignore case, and CR LF outside quotes gives a line feed. An index or an argument is itself
// a template. A body is expanded once more after its numbers are in place, so a reference that
// holds the placeholder stands in quotes: {repeat(#, 0, 3, "{name[#]};")}.
//
// Every error is an Exception with E_INVALIDARG.
class VariableMap {
 public:
  // A few nested repeats, or a value that is scanned as part of a body, can ask for any amount of
  // stack, memory and time. So one expansion has these limits: on expressions within expressions,
  // and on the characters that it writes or compares.
  static constexpr int kMaxNesting = 64;
  static constexpr std::size_t kMaxEffort = std::size_t{64} << 20;

  // An expansion with gaps, in the order of their offsets, for the variables that were left open.
  struct Form {
    struct Gap {
      std::size_t offset;
      std::size_t variable;  // Its position among the open ones.
      std::uint32_t index;
    };

    std::string text;
    std::vector<Gap> gaps;
  };

  void setVariable(const AString& name, const AString& value) { setVariable(name, 0, value); }
  // Elements before `index` that do not exist yet become empty. A name holds no brace.
  void setVariable(const AString& name, std::uint32_t index, const AString& value);

  // Null is the empty template.
  AString expand(const char* text) const;

  // Does the work of `expand` once for all the values that the `open` variables may take. Nothing
  // if the template has an error, or if one of them feeds an index or an argument, where its value
  // decides how the rest is read.
  std::optional<Form> prepare(const char* text, std::span<const char* const> open) const;

 private:
  class Expansion;

  struct KeyLess {
    bool operator()(const AString& a, const AString& b) const { return compareNoCase(a, b) < 0; }
  };

  std::map<AString, std::vector<AString>, KeyLess> variables_;
};

}  // namespace jxhist
