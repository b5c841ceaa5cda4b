#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jxhist/result.h"

namespace jxhist {

// The names of traces and event sources. A name ends at its first zero and has one of these forms:
//
//   \\computer\process\path    absolute; the computer "." is the local one
//   \path    \..\path          from the root
//   path     ..\..\path        relative
//
// A path is a list of segments with \ or . between them, and may end in a dot. A segment in single
// quotes may hold any character, with '' for a quote.
class TraceName {
 public:
  enum class Status : std::uint32_t {
    kOk = 0,
    kNotQuoted = 1,
    kProcessOnly = 2,
    kNoComputer = 3,
    kComputerOnly = 4,
    kExtraBackslash = 5,
    kNoRoot = 6,
    kNoProcessSeparator = 7,
    kDoubleSeparator = 8,
    kBadProcess = 9,
    kBadPrefix = 10,
    kTrailingText = 11,
    kEmptySegment = 12,
    kBadComputer = 13,
    kUnterminatedQuote = 14,
  };

  TraceName() = delete;

  // The parts of a name, which is valid but may stop after its computer or its process. There is
  // no result if the name is malformed or lacks the part.
  static std::optional<std::u16string> GetComputer(std::u16string_view name);
  static std::optional<std::u16string> GetProcess(std::u16string_view name);
  // The path as it is written, without the up-level groups before it.
  static std::optional<std::u16string> GetTrace(std::u16string_view name);

  // The computer and the process that a name points to, also when the rest of it is malformed.
  // Each is empty unless the name is well formed up to the backslash or the end that follows it.
  struct Origin {
    std::u16string computer;
    std::u16string process;
  };
  static Origin GetOrigin(std::u16string_view name);

  // S_OK for a complete name in the absolute form; else the code of its first problem.
  static HRESULT Validate(std::u16string_view name);
  static HRESULT StatusToHResult(Status status);

  // The computer, if there is one, and all that stands between separators, as far as the name can
  // be parsed. The views point into `name`; they keep their quotes, and the last a trailing dot.
  static std::vector<std::u16string_view> Segments(std::u16string_view name);

  // Negative, zero or positive: a strict weak order of all texts, by their segments. It ignores
  // case, the choice of separator and quoting, except that a closing quote counts after a single
  // character: 'ab' is ab, but 'a' is not a.
  static int Compare(std::u16string_view a, std::u16string_view b);
  // A text without zeros that two names share exactly when Compare finds them equal.
  static std::u16string Key(std::u16string_view name);
  // A text, with zeros, that sorts unit by unit as the name does by Compare.
  static std::u16string SortKey(std::u16string_view name);

  // Doubles every single quote and, if `wrap` is set, puts the result in single quotes.
  static std::string QuoteNarrow(std::string_view text, bool wrap);
};

}  // namespace jxhist
