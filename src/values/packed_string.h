#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "values/byte_reader.h"
#include "values/message_buffer.h"

namespace jxhist {

// A text in the form that it has in messages: a block of header, characters and terminator. The
// characters are narrow (ISO 8859-1) if all of them can be, and else wide (UTF-16).
class PackedString {
 public:
  // The most bytes of characters that a block holds.
  static constexpr std::size_t kMaxLength = 0x7FFFFFF;
  // The fewest bytes that a text takes in a message, which are those of the empty one.
  static constexpr std::size_t kMinSize = 2;

  PackedString() = default;
  // A text ends at its first zero. One that is empty or too long gets no block.
  explicit PackedString(std::string_view text);
  explicit PackedString(std::u16string_view text);

  // Reads a block; the empty text is the two bytes 00 00. A block that is malformed or passes the
  // end fails the reader and gives no text.
  static PackedString Read(ByteReader& reader);

  // Whether a block can hold the text, as IsValid would say of it, without copying it.
  static bool Fits(std::string_view text);
  static bool Fits(std::u16string_view text);

  // False if the text was too long to pack, in which case it would travel as the empty one.
  bool IsValid() const { return !too_long_; }
  bool IsWide() const { return wide_; }
  // The sizes in bytes of the characters and of the whole block; zero for the empty text.
  std::size_t Length() const { return characters_.size(); }
  std::size_t Size() const;

  std::u16string ToWide() const;
  // Empty if the block is wide.
  std::string ToNarrow() const;

  // Appends the block, or 00 00 for the empty text.
  void AppendTo(MessageBuffer& buffer) const;

 private:
  // Takes the bytes of the characters, unless they are too many for a block.
  void Build(std::string characters, bool wide);

  std::string characters_;  // As they lie in the block.
  bool wide_ = false;
  bool too_long_ = false;
};

// The fields of registration and folder messages, where the empty text is four zero bytes.

// Returns false, having appended the empty text, if `text` is too long to pack.
bool WritePackedString(MessageBuffer& buffer, std::u16string_view text);
// Takes the two-byte empty form too, unless two more zero bytes follow it.
std::u16string ReadPackedString(ByteReader& reader);

}  // namespace jxhist
