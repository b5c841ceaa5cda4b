#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "jxhist/api.h"

namespace vq::rpx {
class AbsTime;
}  // namespace vq::rpx

namespace jxhist {

class DictionaryGutsIterator;
class MessageBuffer;
class VarData;
class VarDataGuts;

/// What a VarData holds. A tag that is not listed can be carried, but has no meaning.
enum class VarTag : std::uint16_t {
  kNoValue = 0x00,          ///< No content, like kEmpty, from which only its number tells it apart.
  kEmpty = 0x01,            ///< What a new or cleared value holds.
  kBool = 0x02,             ///< One byte; zero is false.
  kNumber = 0x03,           ///< A double.
  kTime = 0x04,             ///< Nanoseconds since 1899-12-30 00:00, unsigned.
  kMarker = 0x08,           ///< No content. A trace can store it as a point.
  kNoValue2 = 0x0B,         ///< Like kNoValue.
  kWord = 0x0D,             ///< 32 bits, in the low half of the payload.
  kInteger = 0x11,          ///< 64 bits, signed.
  kAnsiString = 0x1005,     ///< Narrow (UTF-8) text.
  kUnicodeString = 0x1006,  ///< UTF-16 text.
  kRaw = 0x1009,            ///< Bytes.
  kCell = 0x100A,           ///< Two 16-bit numbers and a nested value.
  kDictionary = 0x100C,     ///< A map from values to values.
  kBlob = 0x100E,           ///< Bytes in three dimensions.
  kAbsTime = 0x100F,        ///< An absolute time that is shown as a date and time.
  kAbsTimeNumber = 0x1010,  ///< An absolute time that is shown as a number.
  kVector = 0x3007,         ///< A sequence of values.
};

/// Thrown by an operation that needs a value of another tag.
class JXHIST_API TypeErrorException : public std::exception {
 public:
  const char* what() const noexcept override;
};

/// Thrown when bytes are not the binary form of a value.
class JXHIST_API DeserializationErrorException : public std::exception {
 public:
  const char* what() const noexcept override;
};

/// A position in a dictionary. It goes on seeing the entries as they were when it was made, even if
/// the value that it came from is changed or destroyed.
class JXHIST_API VarDataDictionaryIterator {
 public:
  /// A position can be moved, but not copied.
  VarDataDictionaryIterator(VarDataDictionaryIterator&& other) noexcept;
  VarDataDictionaryIterator& operator=(VarDataDictionaryIterator&& other) noexcept;
  ~VarDataDictionaryIterator();

  /// The entry at this position, which must not be the end. The dictionary owns both values.
  const VarData* Key() const;
  const VarData* Value() const;

  /// Moves on to the next entry. This position must not be the end.
  VarDataDictionaryIterator& operator++();
  /// Both positions come from one dictionary, with no change to it in between.
  bool operator!=(const VarDataDictionaryIterator& other) const;

 private:
  friend class VarData;
  explicit VarDataDictionaryIterator(std::unique_ptr<DictionaryGutsIterator> position);

  std::unique_ptr<DictionaryGutsIterator> position_;
};

/// The variant value of traces, queries and tables: a 32-bit type word, whose low half is the tag,
/// and eight payload bytes.
///
/// Texts, bytes and containers live in a storage object that copies share until one of them is
/// changed, so a copy is cheap and may be handed to another thread. One value is used by one thread
/// at a time. Whatever needs memory throws std::bad_alloc if there is none.
class JXHIST_API VarData {
 public:
  /// In a tag: the payload points to a storage object, or is null.
  static constexpr std::uint32_t kStorageBit = 0x1000;
  /// In a tag: the value has elements.
  static constexpr std::uint32_t kArrayBit = 0x2000;
  /// In a type word: the display kind, and the one kind that shows a number in hexadecimal.
  static constexpr std::uint32_t kDisplayKindMask = 0x000F0000;
  static constexpr std::uint32_t kDisplayHex = 0x00080000;

  /// The empty value.
  VarData() = default;
  /// A copy of a text. Null is the empty text.
  explicit VarData(const char* text);
  explicit VarData(const char16_t* text);
  /// A kCell: the two numbers and a copy of `nested`.
  VarData(std::uint16_t first, std::uint16_t second, const VarData& nested);
  /// A blob: a copy of a x b x c bytes. Throws std::length_error if no memory could be that large.
  VarData(const void* data, std::uint32_t a, std::uint32_t b, std::uint32_t c);
  /// A kAbsTime.
  explicit VarData(const vq::rpx::AbsTime& time);
  /// A kAbsTimeNumber, from the four words of an absolute time, least significant first.
  explicit VarData(const std::uint32_t* words);
  /// The same with a type word. Throws TypeErrorException unless its tag is an absolute time's.
  VarData(std::uint32_t type_word, const std::uint32_t* words);

  /// A kDictionary without entries.
  static VarData NewDictionary();

  /// A value with exactly these bits. A tag with kStorageBit ignores `payload` and has no storage.
  static VarData FromBits(std::uint32_t type_word, std::uint64_t payload) {
    VarData value;
    value.Store(type_word, (type_word & kStorageBit) != 0 ? 0 : payload);
    return value;
  }
  static VarData FromBits(VarTag tag, std::uint64_t payload = 0) {
    return FromBits(TypeWordOf(tag), payload);
  }
  /// A kNumber.
  static VarData FromDouble(double number) {
    return FromBits(VarTag::kNumber, std::bit_cast<std::uint64_t>(number));
  }

  /// Shares the storage of `other`.
  VarData(const VarData& other) noexcept : type_word_(other.type_word_), payload_(other.payload_) {
    if (VarDataGuts* storage = guts()) AddRefGuts(storage);
  }
  /// Leaves `other` empty.
  VarData(VarData&& other) noexcept { Swap(other); }
  VarData& operator=(VarData other) noexcept {
    Swap(other);
    return *this;
  }
  ~VarData() {
    if (VarDataGuts* storage = guts()) ReleaseGuts(storage);
  }

  /// Makes the value kEmpty.
  void Clear() noexcept { Replace(VarTag::kEmpty, 0); }
  /// Exchanges the two values.
  void Swap(VarData& other) noexcept {
    const std::uint32_t type_word = type_word_;
    const std::uint64_t payload = payload_;
    Store(other.type_word_, other.payload_);
    other.Store(type_word, payload);
  }

  /// The bits of the value. What the payload means depends on the tag.
  std::uint32_t type_word() const { return type_word_; }
  VarTag tag() const { return static_cast<VarTag>(static_cast<std::uint16_t>(type_word_)); }
  std::uint64_t payload() const { return payload_; }
  /// The storage object, without a reference, or null. Only the library can use it.
  VarDataGuts* guts() const {
    return (type_word_ & kStorageBit) != 0 ? std::bit_cast<VarDataGuts*>(payload()) : nullptr;
  }

  /// The setters replace the whole type word, display kind included, and copy what they are given.
  void SetBool(std::uint8_t value) { Replace(VarTag::kBool, value); }
  /// Both make the value a kNumber.
  void SetI32(std::int32_t value) { SetDouble(value); }
  void SetDouble(double value) { Replace(VarTag::kNumber, std::bit_cast<std::uint64_t>(value)); }
  /// Null stands for the empty text, or for no bytes.
  void SetAnsiString(const char* text);
  void SetUnicodeString(const char16_t* text);
  void SetRaw(const void* data, std::uint32_t size);
  /// Makes the value a kMarker.
  void SetType8() { Replace(VarTag::kMarker, 0); }

  /// The readers return false and leave their outputs alone if the value has another tag. Pointers
  /// that they hand out are good until the value is changed or destroyed.
  bool GetBool(std::uint8_t* value) const {
    if (tag() != VarTag::kBool) return false;
    *value = static_cast<std::uint8_t>(payload());
    return true;
  }
  bool GetDouble(double* value) const {
    if (tag() != VarTag::kNumber) return false;
    *value = std::bit_cast<double>(payload());
    return true;
  }
  bool GetTime(std::uint64_t* nanoseconds) const {
    if (tag() != VarTag::kTime) return false;
    *nanoseconds = payload();
    return true;
  }
  bool GetAnsiString(const char** text) const;
  bool GetUnicodeString(const char16_t** text) const;
  bool GetRaw(const void** data, std::uint32_t* size) const;
  bool GetCell(std::uint16_t* first, std::uint16_t* second, VarData* nested) const;

  /// The dimensions and the bytes of a blob. Throws TypeErrorException for any other value.
  const void* GetDAQBlob(std::uint32_t* a, std::uint32_t* b, std::uint32_t* c) const;
  /// Throws TypeErrorException unless the value has this tag.
  void CheckType(VarTag expected) const;

  /// The characters of a text, the entries of a dictionary or the elements of a vector; else 0.
  std::uint32_t GetCount() const;
  /// Whether the value is other than zero. NaN is false; the texts "on" and "true" are true.
  bool ToBool() const;
  /// The value as a number: days for a kTime, seconds for an absolute time, the number that a text
  /// starts with, and 0 where there is none.
  double ToDouble() const;
  /// ToDouble truncated toward zero. Out of range it is the nearer bound, and NaN is 0.
  std::int64_t ToI64() const;
  /// Below, at or above zero as this value orders before, with or after `other`: by tag, then by
  /// content. Integers order as unsigned numbers, and a NaN on either side gives -1.
  int Compare(const VarData& other) const;

  /// A copy of an element, or the empty value if there is no such element.
  VarData GetElement(std::uint32_t index) const;
  /// Element `column` of element `row`.
  VarData GetElement(std::uint32_t row, std::uint32_t column) const;
  /// Stores an element, filling any gap before it with empty values. A value without elements first
  /// becomes a vector that has the old value as element 0.
  void SetVectorElement(std::uint32_t index, VarData value);
  /// Stores into a vector of rows. Nothing changes if the element there compares equal to `value`.
  void SetElementAt(std::uint32_t row, std::uint32_t column, VarData value);
  /// Gives a vector or dictionary that shares its storage a copy of its own.
  void SetElement();

  /// Adds an entry, or replaces the value of an equal key. Throws TypeErrorException unless the
  /// value is a dictionary.
  void SetDictionaryValue(const VarData& key, const VarData& value);
  /// The first entry in key order, and the position after the last. They throw as above.
  VarDataDictionaryIterator DictionaryBegin() const;
  VarDataDictionaryIterator DictionaryEnd() const;

  /// The size of the binary form. The compact form leaves out payload bytes that carry no meaning.
  std::size_t SerializedSize(bool compact) const;
  /// Writes the binary form at `*cursor` and advances it. Throws a std::exception, having
  /// written nothing, if it does not fit before `end`.
  void Serialize(std::uint8_t** cursor, const std::uint8_t* end, bool compact) const;
  /// Appends the binary form to one of the library's own messages. Applications use Serialize.
  /// Where the writing overflows the room that it measured, nothing is appended and nothing is
  /// thrown; any other exception passes, and leaves the buffer as it was too.
  void SerializeTo(MessageBuffer& buffer, bool compact) const;
  /// Becomes the value at `*cursor` and advances it. Throws a std::exception, changing neither, if
  /// the bytes before `end` hold no value, or one whose containers are nested more than 64 deep.
  /// `compact` is what the value was written with.
  void Deserialize(const std::uint8_t** cursor, const std::uint8_t* end, bool compact);
  /// The value that `bytes` start with; `*used` is its size. If there is none, `*used` is 0 and
  /// DeserializationErrorException is thrown.
  static VarData DeserializeFrom(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t* used,
                                 bool compact);
  /// Reads the four words of an absolute time and advances `*cursor`. Throws if they pass `end`.
  static std::array<std::uint32_t, 4> ReadAbsTimeParts(const std::uint8_t** cursor,
                                                       const std::uint8_t* end);

  /// Replaces the value by its conversion to `target`, which is not the tag that it has:
  ///
  /// - kBool, kNumber: ToBool, ToDouble.
  /// - An absolute time: ToDouble seconds after the start of 1904.
  /// - A text: "on" or "off" for a kBool, six significant digits for a number, hexadecimal for a
  ///   kInteger or with kDisplayHex, the local date and time for a kAbsTime, a description for a
  ///   dictionary or blob, and the same characters for a text. Anything else gives the empty text.
  /// - Any other tag: an empty value of that tag.
  ///
  /// Converting between narrow and wide text needs ICU, and throws a std::exception without it.
  void ChangeType(VarTag target);
  /// "0x" and sixteen, or eight, upper-case hexadecimal digits.
  static std::string FormatI64Hex(std::int64_t value);
  static std::string FormatU32Hex(std::uint32_t value);

 private:
  static constexpr std::uint32_t TypeWordOf(VarTag tag) { return static_cast<std::uint32_t>(tag); }
  static void AddRefGuts(VarDataGuts* storage) noexcept;
  static void ReleaseGuts(VarDataGuts* storage) noexcept;

  void Store(std::uint32_t type_word, std::uint64_t payload) noexcept {
    type_word_ = type_word;
    payload_ = payload;
  }
  void Replace(VarTag tag, std::uint64_t payload) noexcept {
    if (VarDataGuts* storage = guts()) ReleaseGuts(storage);
    Store(TypeWordOf(tag), payload);
  }
  // Takes over the caller's reference to `storage`, which may be null.
  void Adopt(VarTag tag, VarDataGuts* storage) noexcept {
    Replace(tag, std::bit_cast<std::uint64_t>(storage));
  }

  std::uint32_t type_word_ = TypeWordOf(VarTag::kEmpty);
  // Packed, so that nothing pads the type word: the payload starts at byte 4. It is read and
  // written as one 8-byte number, the way a reader of the value loads it back.
  [[gnu::packed]] std::uint64_t payload_ = 0;
};

static_assert(sizeof(VarData) == 12 && alignof(VarData) == 4, "applications rely on this layout");

}  // namespace jxhist
