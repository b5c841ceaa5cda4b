#include <algorithm>
#include <climits>
#include <utility>

#include "values/text.h"
#include "values/trace_name.h"
#include "values/trace_name_scanner.h"

namespace jxhist {
namespace {

// Gives the segments of a name one by one, and empty ones once it ends or cannot be parsed.
class SegmentReader {
 public:
  explicit SegmentReader(std::u16string_view name) : scanner_(name) {
    at_computer_ = scanner_.Take(u"\\\\");
    if (!at_computer_) scanner_.Take(u"\\");
  }

  std::u16string_view Next() {
    const std::u16string_view start = scanner_.Rest();
    if (ended_ || !TakeSegment()) {
      ended_ = true;
      return {};
    }
    scanner_.TakeTrailingDot();
    const std::u16string_view segment = start.substr(0, start.size() - scanner_.Rest().size());
    ended_ = !scanner_.TakeSeparator();
    return segment;
  }

 private:
  bool TakeSegment() {
    if (std::exchange(at_computer_, false)) return !scanner_.TakeComputer().empty();
    return scanner_.Take(u"..") || scanner_.TakeSegment() == TraceName::Status::kOk;
  }

  TraceNameScanner scanner_;
  bool at_computer_ = false;
  bool ended_ = false;
};

// Gives the characters by which a segment is compared, and zeros after them. They depend on that
// segment alone, which is what makes the order transitive and a key possible.
class FoldedSegment {
 public:
  explicit FoldedSegment(std::u16string_view segment) : rest_(segment) {}

  char16_t Next() {
    // A quote is never skipped at two steps in a row.
    skipped_quote_ = !skipped_quote_ && rest_.starts_with(TraceNameScanner::kQuote);
    if (skipped_quote_) rest_.remove_prefix(1);
    if (rest_.empty()) return 0;
    const char16_t c = rest_.front();
    rest_.remove_prefix(1);
    return ToLower(c);
  }

 private:
  std::u16string_view rest_;
  bool skipped_quote_ = false;
};

int CompareSegments(FoldedSegment a, FoldedSegment b) {
  while (true) {
    const char16_t in_a = a.Next();
    const char16_t in_b = b.Next();
    if (in_a != in_b || in_a == 0) return in_a - in_b;
  }
}

int LengthOf(std::u16string_view segment) {
  return static_cast<int>(std::min<std::size_t>(segment.size(), INT_MAX));
}

}  // namespace

std::vector<std::u16string_view> TraceName::Segments(std::u16string_view name) {
  std::vector<std::u16string_view> segments;
  SegmentReader reader(name);
  for (auto segment = reader.Next(); !segment.empty(); segment = reader.Next()) {
    segments.push_back(segment);
  }
  return segments;
}

int TraceName::Compare(std::u16string_view a, std::u16string_view b) {
  SegmentReader reader_a(a);
  SegmentReader reader_b(b);
  while (true) {
    const std::u16string_view in_a = reader_a.Next();
    const std::u16string_view in_b = reader_b.Next();
    if (in_a.empty() || in_b.empty()) return LengthOf(in_a) - LengthOf(in_b);
    const int order = CompareSegments(FoldedSegment(in_a), FoldedSegment(in_b));
    if (order != 0) return order;
  }
}

// Key: the folded segments with dots between them. A dot or backslash within one is escaped.
std::u16string TraceName::Key(std::u16string_view name) {
  std::u16string key;
  for (const std::u16string_view segment : Segments(name)) {
    if (!key.empty()) key += u'.';
    FoldedSegment folded(segment);
    while (const char16_t c = folded.Next()) {
      if (c == u'.' || c == u'\\') key += u'\\';
      key += c;
    }
  }
  return key;
}

// Sort key: the folded segments, each followed by a zero.
std::u16string TraceName::SortKey(std::u16string_view name) {
  std::u16string key;
  for (const std::u16string_view segment : Segments(name)) {
    FoldedSegment folded(segment);
    while (const char16_t c = folded.Next()) key += c;
    key += u'\0';
  }
  return key;
}

}  // namespace jxhist
