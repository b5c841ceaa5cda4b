/*
 * Converts text between UTF-16 and UTF-8 and compares it without regard to case. Both conversions
 * are loops in which TakeCodePoint removes one code point from the front of a view and
 * AppendCodePoint writes it in the other encoding. The UTF-8 reader and writer share kUtf8Forms.
 * Comparison works unit by unit through ToLower and builds no lowered copy.
 */
#include "values/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <clocale>
#include <cstddef>
#include <cwctype>

#include "platform/ascii.h"

namespace jxhist {
namespace {

constexpr char32_t kFirstNonAscii = 0x80;
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char32_t kLastCodePoint = 0x10FFFF;

// UTF-16: a supplementary code point is a high and a low surrogate with ten of its bits each.
constexpr char32_t kHighSurrogate = 0xD800;
constexpr char32_t kLowSurrogate = 0xDC00;
constexpr unsigned kSurrogateBits = 10;
constexpr char32_t kSurrogateMask = (1U << kSurrogateBits) - 1;

// UTF-8: a lead byte, then up to three tail bytes 10xxxxxx. The forms are listed by tail count.
struct Utf8Form {
  char32_t first_code_point;
  char32_t lead_mark;
};
// The index is the tail count. `first_code_point` is the least code that needs the form: the
// writer picks the form by it and the reader rejects overlong sequences by it.
constexpr std::array<Utf8Form, 4> kUtf8Forms = {
    {{0, 0}, {kFirstNonAscii, 0xC0}, {0x800, 0xE0}, {kFirstSupplementary, 0xF0}}};
constexpr char32_t kTailMark = 0x80;
constexpr unsigned kTailBits = 6;
constexpr char32_t kTailMask = (1U << kTailBits) - 1;

template <typename Char>
char32_t TakeUnit(std::basic_string_view<Char>& text) {
  // Without the unsigned step a negative char would be sign-extended, and byte 0xE2 would become
  // 0xFFFFFFE2.
  const auto unit = static_cast<std::make_unsigned_t<Char>>(text.front());
  text.remove_prefix(1);
  return unit;
}

char32_t TakeCodePoint(std::u16string_view& text) {
  const auto unit = static_cast<char16_t>(TakeUnit(text));
  const bool paired =
      IsHighSurrogate(unit) && !text.empty() && (text.front() & ~kSurrogateMask) == kLowSurrogate;
  if (!paired) return unit;
  // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  return kFirstSupplementary + ((unit & kSurrogateMask) << kSurrogateBits) +
         (TakeUnit(text) & kSurrogateMask);
}

char32_t TakeCodePoint(std::string_view& bytes) {
  const char32_t lead = TakeUnit(bytes);
  if (lead < kFirstNonAscii) return lead;
  const auto tails =
      static_cast<std::size_t>(std::countl_one(static_cast<unsigned char>(lead)) - 1);
  // A stray tail byte has one leading 1 bit and so gives zero tails; 0xF8 and above give four or
  // more.
  if (tails == 0 || tails >= kUtf8Forms.size()) return kReplacement;

  char32_t code = lead - kUtf8Forms[tails].lead_mark;
  for (std::size_t i = 0; i < tails; ++i) {
    if (bytes.empty() || (static_cast<unsigned char>(bytes.front()) & ~kTailMask) != kTailMark) {
      // The byte that does not fit is left in place and starts the next code point: C3 41 reads as
      // U+FFFD and then "A".
      return kReplacement;
    }
    code = code << kTailBits | (TakeUnit(bytes) & kTailMask);
  }
  // C0 80 decodes to 0, which is below the 0x80 that its form starts at, so it is replaced.
  return code >= kUtf8Forms[tails].first_code_point && code <= kLastCodePoint ? code : kReplacement;
}

void AppendCodePoint(std::string& bytes, char32_t code) {
  // The search runs down from the longest form and must stop at form 0, whose first code point is
  // 0. U+20AC stops at two tails and gives E2 82 AC.
  std::size_t tails = kUtf8Forms.size() - 1;
  while (code < kUtf8Forms[tails].first_code_point) --tails;
  bytes += static_cast<char>(kUtf8Forms[tails].lead_mark | code >> (tails * kTailBits));
  while (tails-- > 0) {
    bytes += static_cast<char>(kTailMark | (code >> (tails * kTailBits) & kTailMask));
  }
}

void AppendCodePoint(std::u16string& text, char32_t code) {
  if (code < kFirstSupplementary) {
    text += static_cast<char16_t>(code);
    return;
  }
  text += static_cast<char16_t>(kHighSurrogate | (code - kFirstSupplementary) >> kSurrogateBits);
  // No subtraction is needed here, because the low ten bits of 0x10000 are zero.
  text += static_cast<char16_t>(kLowSurrogate | (code & kSurrogateMask));
}

}  // namespace

char16_t ToLower(char16_t unit) {
  if (unit < kFirstNonAscii) {
    return static_cast<char16_t>(LowerAscii(static_cast<unsigned char>(unit)));
  }
  // Never freed, since other threads may still compare names while the process exits.
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  // If the locale could not be made, units beyond ASCII stay as they are.
  return unicode != nullptr ? static_cast<char16_t>(towlower_l(unit, unicode)) : unit;
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  const auto [in_a, in_b] = std::ranges::mismatch(a, b, {}, ToLower, ToLower);
  // Both iterators are valid only if a differing pair was found; otherwise one text is a prefix of
  // the other and the shorter comes first.
  if (in_a != a.end() && in_b != b.end()) return ToLower(*in_a) - ToLower(*in_b);
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool IsHighSurrogate(char16_t unit) { return (unit & ~kSurrogateMask) == kHighSurrogate; }

std::string ToUtf8(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  while (!text.empty()) AppendCodePoint(bytes, TakeCodePoint(text));
  return bytes;
}

std::u16string FromUtf8(std::string_view bytes) {
  std::u16string text;
  // Enough for any input, since no sequence yields more units than it has bytes.
  text.reserve(bytes.size());
  while (!bytes.empty()) AppendCodePoint(text, TakeCodePoint(bytes));
  return text;
}

}  // namespace jxhist
