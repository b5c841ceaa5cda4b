/*
 * Parses a trace name from left to right with one TraceNameScanner, which the parse functions pass
 * on and advance, while Parts collects what they recognize. The first problem ends the parse with
 * its Status. The single-part getters drop everything if the name is malformed, whereas GetOrigin
 * keeps what was collected before the problem. Validate accepts the absolute form alone and turns
 * the status into a result code.
 */
#include "values/trace_name.h"

#include "values/trace_name_scanner.h"

namespace jxhist {
namespace {

using Status = TraceName::Status;

// The views point into the parsed name, so they are copied before they leave this file. A part
// that was not reached stays empty.
struct Parts {
  std::u16string_view computer;
  std::u16string_view process;
  std::u16string_view path;
};

Status ParsePath(TraceNameScanner& scanner, Parts& parts) {
  if (scanner.AtEnd()) return Status::kProcessOnly;
  // Set before the path is checked, so it means something only together with a good status.
  parts.path = scanner.Rest();
  // A dot that ends the name is tried before a separator. So "a." is complete, while "a\" goes
  // round again and fails with kEmptySegment.
  do {
    if (scanner.AtSeparator()) return Status::kDoubleSeparator;
    if (const Status status = scanner.TakeSegment(); status != Status::kOk) return status;
  } while (!scanner.TakeTrailingDot() && scanner.TakeSeparator());
  // Text is left over when something follows a closing quote directly, as in 'a'b.
  return scanner.AtEnd() ? Status::kOk : Status::kTrailingText;
}

Status ParseAbsolute(TraceNameScanner& scanner, Parts& parts) {
  if (!scanner.Take(u"\\\\")) return Status::kNoRoot;
  if (scanner.At(u"\\")) return Status::kExtraBackslash;
  if (scanner.AtEnd()) return Status::kNoComputer;

  // A part is kept once the backslash or the end that closes it has been seen, so that it stands
  // even when the name goes wrong after it.
  const std::u16string_view computer = scanner.TakeComputer();
  if (computer.empty()) return Status::kBadComputer;
  // The computer's name stops at characters such as a space or a slash, so \\a b fails here.
  if (!scanner.AtEnd() && !scanner.Take(u"\\")) return Status::kNoProcessSeparator;
  parts.computer = computer;
  // Reached by both \\pc and \\pc\, since the closing backslash has already been taken.
  if (scanner.AtEnd()) return Status::kComputerOnly;
  if (scanner.AtSeparator()) return Status::kDoubleSeparator;

  const std::u16string_view process = scanner.TakeProcess();
  if (process.empty()) return Status::kBadProcess;
  // A character that a process name cannot hold, as in \\pc\app-1, stops the scan early and ends
  // up here with `parts.process` still empty.
  if (!scanner.AtEnd() && !scanner.Take(u"\\")) return Status::kBadProcess;
  parts.process = process;
  return ParsePath(scanner, parts);
}

Status ParseAnyForm(TraceNameScanner& scanner, Parts& parts) {
  // This must come before the test for a single backslash, which would match the absolute form
  // too.
  if (scanner.At(u"\\\\")) return ParseAbsolute(scanner, parts);
  // A name that starts at the root may go up once only.
  const bool from_root = scanner.Take(u"\\");
  while (scanner.At(u".")) {
    if (!scanner.Take(u"..\\")) return Status::kTrailingText;
    // A second group is left to ParsePath, which sees its dot and reports kDoubleSeparator for
    // \..\..\a.
    if (from_root) break;
  }
  return ParsePath(scanner, parts);
}

std::optional<std::u16string> GetPart(std::u16string_view name, std::u16string_view Parts::* part) {
  TraceNameScanner scanner(name);
  Parts parts;
  const Status status = ParseAnyForm(scanner, parts);
  const bool well_formed =
      status == Status::kOk || status == Status::kProcessOnly || status == Status::kComputerOnly;
  // A relative name can be well formed and still have no computer or process, hence the second
  // test.
  if (!well_formed || (parts.*part).empty()) return std::nullopt;
  return std::u16string(parts.*part);
}

}  // namespace

std::optional<std::u16string> TraceName::GetComputer(std::u16string_view name) {
  return GetPart(name, &Parts::computer);
}

std::optional<std::u16string> TraceName::GetProcess(std::u16string_view name) {
  return GetPart(name, &Parts::process);
}

std::optional<std::u16string> TraceName::GetTrace(std::u16string_view name) {
  return GetPart(name, &Parts::path);
}

TraceName::Origin TraceName::GetOrigin(std::u16string_view name) {
  TraceNameScanner scanner(name);
  Parts parts;
  // The status is ignored on purpose: a part is set only after its end has been seen, so what is
  // there holds.
  ParseAnyForm(scanner, parts);
  return {std::u16string(parts.computer), std::u16string(parts.process)};
}

HRESULT TraceName::Validate(std::u16string_view name) {
  TraceNameScanner scanner(name);
  Parts parts;
  // Going straight to ParseAbsolute makes a relative name fail with kNoRoot. Stopping after the
  // computer or process is an error here, though the getters allow it.
  return StatusToHResult(ParseAbsolute(scanner, parts));
}

HRESULT TraceName::StatusToHResult(Status status) {
  switch (status) {
    case Status::kOk:
      return S_OK;
    case Status::kProcessOnly:
      return ZELTO_E_NAME_PROCESS_ONLY;
    case Status::kNoComputer:
      return ZELTO_E_NAME_NO_COMPUTER;
    case Status::kComputerOnly:
      return ZELTO_E_NAME_COMPUTER_ONLY;
    case Status::kExtraBackslash:
      return ZELTO_E_NAME_EXTRA_BACKSLASH;
    case Status::kNoRoot:
      return ZELTO_E_NAME_NO_ROOT;
    case Status::kNoProcessSeparator:
      return ZELTO_E_NAME_NO_PROCESS_SEPARATOR;
    case Status::kDoubleSeparator:
      return ZELTO_E_NAME_DOUBLE_SEPARATOR;
    case Status::kBadProcess:
      return ZELTO_E_NAME_BAD_PROCESS;
    case Status::kBadPrefix:
      return ZELTO_E_NAME_BAD_PREFIX;
    case Status::kTrailingText:
      return ZELTO_E_NAME_TRAILING_TEXT;
    case Status::kEmptySegment:
      return ZELTO_E_NAME_EMPTY_SEGMENT;
    case Status::kBadComputer:
      return ZELTO_E_NAME_BAD_COMPUTER;
    case Status::kUnterminatedQuote:
      return ZELTO_E_NAME_UNTERMINATED_QUOTE;
    // Also takes kNotQuoted, which has no code of its own.
    default:
      return E_FAIL;
  }
}

std::string TraceName::QuoteNarrow(std::string_view text, bool wrap) {
  std::string quoted;
  // The text ends at its first zero. With `wrap`, it's becomes 'it''s'.
  for (const char c : UpToTerminator(text)) quoted.append(c == '\'' ? 2 : 1, c);
  return wrap ? '\'' + quoted + '\'' : quoted;
}

}  // namespace jxhist
