/*
 * Packs texts into message blocks and reads them back. A text given to a constructor is cut at its
 * first zero and stored narrow if it can be. The characters are kept as the bytes of the block,
 * and AppendTo adds the header and the terminator. Build is the one place that sets them and
 * refuses more than kMaxLength bytes, which the choice of a header form relies on.
 * WritePackedString and ReadPackedString wrap this for fields whose empty text has a longer form.
 */
#include "values/packed_string.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "values/byte_writer.h"
#include "values/text.h"

namespace jxhist {
namespace {

// Block: a little-endian header, the characters, and one more character that is zero. The header
// holds the length L of the characters in bytes and the wide flag w, in one of three forms:
//
//   1 byte                              LLLLL0w0
//   2 bytes                    LLLLLLLL LLLL01w0
//   4 bytes  LLLLLLLL LLLLLLLL LLLLLLLL LLL011w0
struct HeaderForm {
  std::size_t size;
  // Covers the mark alone, so the wide flag does not disturb the comparison.
  std::uint32_t mark_mask;
  std::uint32_t mark;
  unsigned length_shift;
  std::size_t max_length;
};
// Ordered by `max_length`, which the binary search in ShortestForm needs.
constexpr std::array<HeaderForm, 3> kHeaderForms = {{
    {1, 0b00100, 0b00000, 3, 31},
    {2, 0b01100, 0b00100, 4, 4095},
    {4, 0b11100, 0b01100, 5, PackedString::kMaxLength},
}};
constexpr std::uint32_t kWideFlag = 0b10;
constexpr char16_t kLastNarrowCharacter = 0xFF;
constexpr std::uint32_t kLongEmptyForm = 0;

std::size_t CharacterSize(bool wide) { return wide ? sizeof(char16_t) : sizeof(char); }

// `length` is at most kMaxLength, or there is no form to return. 31 bytes take the one-byte
// header, 32 the two-byte one.
const HeaderForm& ShortestForm(std::size_t length) {
  return *std::ranges::lower_bound(kHeaderForms, length, {}, &HeaderForm::max_length);
}

struct Header {
  std::size_t length = 0;
  bool wide = false;
};

Header ReadHeader(ByteReader& reader) {
  const auto first = reader.Peek<std::uint8_t>();
  for (const HeaderForm& form : kHeaderForms) {
    if ((first & form.mark_mask) != form.mark) continue;
    std::uint32_t bits = 0;
    // Fills the low bytes and leaves the rest zero, which relies on a little-endian host. The
    // bytes 04 02 give 0x204: the mark of the two-byte form, and a length of 32 after the shift by
    // 4.
    std::ranges::copy(reader.ReadBytes(form.size), reinterpret_cast<std::uint8_t*>(&bits));
    const Header header{bits >> form.length_shift, (bits & kWideFlag) != 0};
    // Only the one-byte header can stand for the empty text.
    if (header.length == 0 && form.size > 1) break;
    // A wide text cannot have an odd number of bytes.
    if (header.length % CharacterSize(header.wide) != 0) break;
    return header;
  }
  // Also reached if the first byte carries none of the three marks.
  reader.Fail();
  return {};
}

std::size_t HeaderSize(std::size_t length) { return ShortestForm(length).size; }

// Three narrow characters take 1 + 3 + 1 bytes, two wide ones 1 + 4 + 2.
std::size_t BlockSize(std::size_t length, bool wide) {
  return HeaderSize(length) + length + CharacterSize(wide);
}

bool IsNarrow(std::u16string_view text) {
  return std::ranges::none_of(text, [](char16_t c) { return c > kLastNarrowCharacter; });
}

// Nothing if a character has no narrow form.
std::optional<std::string> NarrowCopy(std::u16string_view text) {
  if (!IsNarrow(text)) return std::nullopt;
  std::string narrow(text.size(), '\0');
  std::ranges::transform(text, narrow.begin(), [](char16_t c) { return static_cast<char>(c); });
  return narrow;
}

std::u16string WidenCopy(std::string_view text) {
  std::u16string wide(text.size(), u'\0');
  // Going through unsigned char keeps 0xE9 as U+00E9; a signed char would be extended to U+FFE9.
  std::ranges::transform(text, wide.begin(), [](char c) { return static_cast<unsigned char>(c); });
  return wide;
}

}  // namespace

bool PackedString::Fits(std::string_view text) { return UpToTerminator(text).size() <= kMaxLength; }

bool PackedString::Fits(std::u16string_view text) {
  text = UpToTerminator(text);
  // A short text fits even if it is wide, and then its characters need no look.
  if (text.size() * sizeof(char16_t) <= kMaxLength) return true;
  // Only a narrow text can still fit here: 100 million characters take 100 million bytes narrow
  // but 200 million wide, and the limit is 134217727.
  return text.size() <= kMaxLength && IsNarrow(text);
}

PackedString::PackedString(std::string_view text) {
  Build(std::string(UpToTerminator(text)), /*wide=*/false);
}

PackedString::PackedString(std::u16string_view text) {
  text = UpToTerminator(text);
  if (auto narrow = NarrowCopy(text)) {
    Build(*std::move(narrow), /*wide=*/false);
  } else {
    Build({reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)},
          /*wide=*/true);
  }
}

void PackedString::Build(std::string characters, bool wide) {
  too_long_ = characters.size() > kMaxLength;
  // The characters stay empty, so Length is 0 and the text is written as the empty one.
  if (too_long_) return;
  characters_ = std::move(characters);
  wide_ = wide;
}

PackedString PackedString::Read(ByteReader& reader) {
  const Header header = ReadHeader(reader);
  const ByteSpan characters = reader.ReadBytes(header.length);
  reader.Skip(CharacterSize(header.wide));

  PackedString result;
  // Asked once the terminator has been skipped too, so a block that ends just before it gives no
  // text.
  if (reader.ok() && !characters.empty()) {
    result.Build({reinterpret_cast<const char*>(characters.data()), characters.size()},
                 header.wide);
  }
  return result;
}

std::size_t PackedString::Size() const { return Length() == 0 ? 0 : BlockSize(Length(), wide_); }

std::u16string PackedString::ToWide() const {
  if (!wide_) return WidenCopy(UpToTerminator<char>(characters_));
  std::u16string text(Length() / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), characters_.data(), Length());
  // A block that was read may hold a zero among its characters, and the text ends there.
  text.resize(UpToTerminator<char16_t>(text).size());
  return text;
}

std::string PackedString::ToNarrow() const {
  return wide_ ? std::string() : std::string(UpToTerminator<char>(characters_));
}

void PackedString::AppendTo(MessageBuffer& buffer) const {
  constexpr char16_t kTerminator = 0;
  const HeaderForm& form = ShortestForm(Length());
  // For "abc" the header is 3 << 3, so the block is 18 61 62 63 00 in hexadecimal. The empty text
  // gives the header 00 and a narrow terminator.
  const std::uint32_t header = static_cast<std::uint32_t>(Length()) << form.length_shift |
                               form.mark | (wide_ ? kWideFlag : 0);
  buffer.Append(&header, form.size);
  buffer.Append(characters_.data(), Length());
  buffer.Append(&kTerminator, CharacterSize(wide_));
}

bool WritePackedString(MessageBuffer& buffer, std::u16string_view text) {
  const PackedString packed(text);
  // Holds for a text that is too long as well, which IsValid then tells apart.
  if (packed.Length() == 0) {
    ByteWriter(buffer).Write(kLongEmptyForm);
  } else {
    packed.AppendTo(buffer);
  }
  return packed.IsValid();
}

std::u16string ReadPackedString(ByteReader& reader) {
  // A block with characters never starts with a zero byte, as its length or its mark sets a bit
  // there, so this cannot swallow the start of one.
  if (reader.remaining() >= sizeof kLongEmptyForm &&
      reader.Peek<std::uint32_t>() == kLongEmptyForm) {
    reader.Skip(sizeof kLongEmptyForm);
    return {};
  }
  return PackedString::Read(reader).ToWide();
}

}  // namespace jxhist
